// The save file: a save put back gives every number, entity, the random
// generator, the clock and the cursor exactly as they were taken; every cut,
// damaged, foreign or other-level file is refused with its fault named, and a
// refused file changes nothing at all.
#include "game/SaveGame.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/Jumping.h"
#include "game_fixtures.h"
#include "platform/FileWrite.h"
#include "support/TempDir.h"
#include "world/Definitions.h"
#include "world/Crc32.h"
#include "world/Writers.h"

namespace {

// Exercises saving and loading against a small level that the fixture's SetUp fills with two
// pieces, two monsters, two plants, a decoration and three gores. SaveGameBytes turns the global
// game state into an image, Load puts an image back, and Take copies that state out for
// comparison. Bad images start as a good one with bytes changed at known offsets, and Resealed
// mends the checksum where a later check is meant to answer. Refusal loads such an image and
// compares the saved bytes before and after. The tests all work on the game's globals, so the
// order of steps within a test matters.
constexpr uint64_t Digest = 0x1122334455667788ULL;

// Widens a number to 64 bits without converting it. The zeroed start fills the bytes a narrower
// type leaves over, so equal values give equal words; T may be at most eight bytes.
template <class T>
uint64_t Bits(T v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  return bits;
}

// Copies the entities themselves, not the pointers, so a later change to the map leaves an earlier
// snapshot as it was. No entry may be null.
std::vector<TMultiOb> Values(const std::vector<std::unique_ptr<TMultiOb>>& list) {
  std::vector<TMultiOb> values;
  for (const auto& e : list) values.push_back(*e);
  return values;
}

// Everything a save holds, bit for bit.
struct TSnapshot {
  std::vector<uint64_t> Numbers;
  TJumpTable Jump;
  std::vector<TMultiOb> Monsters, Plants, Decos, Gores;
  uint64_t Random = 0;
  uint32_t Seed = 0, Tick = 0;
  int32_t CursorX = 0, CursorY = 0;
  bool operator==(const TSnapshot&) const = default;
};

TSnapshot Take() {
  TSnapshot s;
// The catalogue macro calls TAKE once for each number and only Name is used here, so a number
// added to the catalogue joins the snapshot by itself.
#define TAKE(Type, Name, Start, Dump, Meaning, Writers, Readers) s.Numbers.push_back(Bits(Name));
  VRESK_STATE_SCALARS(TAKE)
#undef TAKE
  s.Jump = JumpTable;
  s.Monsters = Values(GameMap->Monsters);
  s.Plants = Values(GameMap->Plants);
  s.Decos = Values(GameMap->Decos);
  s.Gores = Values(GameMap->Gores);
  s.Random = RandomGeneratorState().State;
  s.Seed = RandomGeneratorState().Seed;
  s.Tick = GetTickCount();
  s.CursorX = GetCursorPos().X;
  s.CursorY = GetCursorPos().Y;
  return s;
}

uint32_t LittleEndian(const std::string& image, size_t at) {
  uint32_t v = 0;
  // Takes the highest byte first. The cast to uint8_t keeps a byte of 0x80 or more from being
  // sign-extended over the rest. Bytes 10 02 00 00 give 0x210.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(image[at + static_cast<size_t>(i)]);
  return v;
}

class SaveGameTest : public GameTest {
protected:
  void SetUp() override {
    GameTest::SetUp();
    AddFloor(0, -10, -10, 10, 10);
    AddWallZ(5, -10, 10, 0, 3);
    // SPOIL passes over the impostor and view sizes by name, so they are set by hand to plausible
    // values.
    MonsterImpostorSize = GunImpostorSize = 128;
    GoreImpostorSize = 32;
    ViewWidth = 1920;
    ViewHeight = 1080;
    // Something other than the start value in every number.
    int step = 0;
// The step grows only for numbers that are not passed over: the first gets 3.25, the next 6.25. An
// integer keeps the whole part, and a bool becomes true.
#define SPOIL(Type, Name, Start, Dump, Meaning, Writers, Readers)                                                      \
  if (std::strstr(#Name, "ImpostorSize") == nullptr && std::strstr(#Name, "View") == nullptr)                          \
    Name = static_cast<Type>(++step * 3 + 0.25);
    VRESK_STATE_SCALARS(SPOIL)
#undef SPOIL
    PlayerFloorIndex = FloorHitIndex = 1;
    for (size_t i = 0; i < JumpTable.size(); ++i) JumpTable[i] = 0.001 * static_cast<double>(i);
    TMultiOb& hunter = AddMonster(HunterKind, {1, 2, 3}, MonsterChasing);
    hunter.Falling = true;
    StartFall(hunter, 2.5);
    hunter.FloorIndex = 1;
    AddMonster(0, {-1, 0, 4});
    // Kind 1 comes before kind 0, so a load that sorted or renumbered the plants would show.
    for (int32_t kind : {1, 0}) {
      auto plant = std::make_unique<TMultiOb>();
      plant->Kind = kind;
      plant->AnimLength = 150;
      GameMap->Plants.push_back(std::move(plant));
    }
    GameMap->Decos.push_back(std::make_unique<TMultiOb>());
    AddGores(3);
    SetRandomGeneratorState({0xdeadbeefcafef00dULL, 42});
    Platform->Cursor = {700, 300};
  }

  // Appends to the gores already there. Kinds alternate from HitGore, and start time and rotation
  // differ by index, so swapped or repeated records are noticed.
  void AddGores(int count) {
    for (int i = 0; i < count; ++i) {
      auto gore = std::make_unique<TMultiOb>();
      gore->Kind = i % 2 == 0 ? HitGore : KillGore;
      gore->AnimStart = 1000 + i;
      gore->Rotation.Y = 10.0 * i;
      GameMap->Gores.push_back(std::move(gore));
    }
  }

  // The name only labels the messages; nothing is read from disk. Refusal relies on it as the
  // prefix.
  void Load(const std::string& image, uint64_t digest = Digest) {
    LoadSaveGame(reinterpret_cast<const uint8_t*>(image.data()), image.size(), "q.vsav", digest);
  }

  // The message of a refused load; the game state must be as it was.
  std::string Refusal(const std::string& image) {
    // The state is compared through its own saved bytes, so whatever a save holds is covered
    // without a list here.
    const std::string before = SaveGameBytes(Digest);
    std::string message;
    try {
      Load(image);
      ADD_FAILURE() << "accepted";
    } catch (const TSaveError& e) {
      message = e.what();
    }
    // The comparison sits inside EXPECT_TRUE so that a failure prints the message and not two
    // binary images.
    EXPECT_TRUE(SaveGameBytes(Digest) == before) << "a refused load changed the game: " << message;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
    // the other rfind checks here work the same way.
    EXPECT_EQ(message.rfind("q.vsav: ", 0), 0u) << message;
    return message;
  }
};

// The image with its checksum made right again, as a crafted file would.
std::string Resealed(std::string image) {
  // The checksum covers all but the last four bytes, which hold it with the lowest byte first.
  const uint32_t crc = Crc32(image.data(), image.size() - 4);
  for (int i = 0; i < 4; ++i) image[image.size() - 4 + static_cast<size_t>(i)] = static_cast<char>(crc >> (8 * i));
  return image;
}

void PutU32(std::string& image, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) image[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Where the value of a catalogue number lies in an image.
size_t ValueAt(const std::string& image, const std::string& name) {
  // A number is stored as a length byte, its name, one more byte and then the value. Searching
  // with the length byte in front keeps a name from matching inside a longer one. For "PlayerX",
  // found at n, the value starts at n + 9.
  const size_t at = image.find(static_cast<char>(name.size()) + name);
  EXPECT_NE(at, std::string::npos) << name;
  return at + 1 + name.size() + 1;
}

// Must follow the save format: the offsets counted back from the end of an image rest on it.
constexpr size_t EntityBytes = 130;
constexpr size_t FallingAt = 104; // in an entity record

TEST_F(SaveGameTest, PutsBackEveryNumberEntityTheGeneratorTheClockAndTheCursor) {
  const std::string image = SaveGameBytes(Digest);
  // Of the four entity lists only the gores can grow within a level. With 3 of 30 present, 27
  // records of 130 bytes are still to come.
  EXPECT_EQ(image.size() + (MaxGores - 3) * EntityBytes, MaxSaveBytes());
  const TSnapshot kept = Take();

  // Another game entirely, at another moment, with the cursor elsewhere.
#define OTHER(Type, Name, Start, Dump, Meaning, Writers, Readers) Name = static_cast<Type>(1);
  VRESK_STATE_SCALARS(OTHER)
#undef OTHER
  MonsterImpostorSize = GunImpostorSize = 128;
  // OTHER has just set these to 1 as well; they return to the sizes the image was saved with.
  GoreImpostorSize = 32;
  ViewWidth = 800; // the window the game now has
  ViewHeight = 600;
  JumpTable.fill(-1);
  // The monsters are moved but not removed, because a load demands the same count and kinds. The
  // gores may differ, and go from three to one.
  for (auto& m : GameMap->Monsters) m->Position = {9, 9, 9};
  GameMap->Gores.clear();
  AddGores(1);
  SetRandomGeneratorState({1, 1});
  Platform->AdvanceMs(123456);
  Platform->Cursor = {5, 5};

  Load(image);
  EXPECT_EQ(ViewWidth, 800) << "the view keeps the window's size";
  EXPECT_EQ(ViewHeight, 600);
  // The snapshot includes the view size, which the load left at the window's, so it must be set
  // back before the comparison.
  ViewWidth = 1920;
  ViewHeight = 1080;
  EXPECT_TRUE(Take() == kept);
  EXPECT_TRUE(GameMap->Monsters[0]->FallTable.Started());
  // The fall began at the 2.5 given to StartFall, so each drop of the profile is shifted by that
  // much in the restored table.
  EXPECT_EQ(GameMap->Monsters[0]->FallTable[100], FallProfileDrops()[100] + 2.5);
  // The clock reads what it read at the save, and runs on from there.
  EXPECT_EQ(SaveGameBytes(Digest), image);
  Platform->AdvanceMs(16);
  // The tick count of the save lies at byte 24 of the image.
  EXPECT_EQ(GetTickCount(), LittleEndian(image, 24) + 16);
}

TEST_F(SaveGameTest, ACounterOfAnotherRateKeepsTheTimeSinceTheMapStarted) {
  StartCounter = Platform->CounterValue - 25 * Platform->Frequency; // 25 s in
  const std::string image = SaveGameBytes(Digest);
  TScriptedPlatform& other = UseScriptedPlatform();
  other.Frequency = 1000000000; // 1 GHz
  // 777 counts at 1 GHz are under a microsecond, while 25 s are 25000000000 counts, so the
  // restored start must lie before this counter's zero.
  other.CounterValue = 777;
  Load(image);
  const double seconds = static_cast<double>(HighResCounter() - StartCounter) / static_cast<double>(other.Frequency);
  EXPECT_DOUBLE_EQ(seconds, 25);
  EXPECT_EQ(CounterFrequency, other.Frequency);
}

TEST_F(SaveGameTest, RefusesEveryCutAndDamageWithTheFaultNamed) {
  const std::string image = SaveGameBytes(Digest);
  // Tries every length up to 64, where the header lies, then strides of 997 through the rest to
  // keep the test short.
  for (size_t size = 0; size < image.size(); size += size < 64 ? 1 : 997) {
    const std::string message = Refusal(image.substr(0, size));
    // The signature takes eight bytes; a shorter file cannot be known as a save, a longer one is
    // known but cut.
    const char* expected = size < 8 ? "q.vsav: not a save" : "q.vsav: truncated save";
    ASSERT_EQ(message.rfind(expected, 0), 0u) << size << ": " << message;
  }
  for (size_t at = 0; at < image.size(); at += at < 64 ? 1 : 1009) {
    std::string damaged = image;
    // Flipping one bit changes any byte, whatever its value.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    ASSERT_FALSE(Refusal(damaged).empty()) << at;
  }
  EXPECT_EQ(Refusal(image + "x"), "q.vsav: damaged save: 1 bytes after its end");
  // Bytes between the last gore and the checksum, the length made to match.
  std::string longer = image.substr(0, image.size() - 4) + "xx" + image.substr(image.size() - 4);
  // The total length, checksum included, is stored at byte 20. With length and checksum both
  // right, only reading past the last gore can find the two extra bytes.
  PutU32(longer, 20, static_cast<uint32_t>(longer.size()));
  EXPECT_EQ(Refusal(Resealed(longer)).rfind("q.vsav: damaged save: 2 bytes after the gores", 0), 0u);
}

TEST_F(SaveGameTest, NamesAForeignFileAndOneOfOtherDataOrAnotherLevel) {
  const std::string image = SaveGameBytes(Digest);
  struct TCase {
    const char* What;
    std::string Image;
    const char* Message; // the start of it
  };
  std::string version = image;
  PutU32(version, 8, SaveVersion + 1);
  std::string floor = image;
  PutU32(floor, ValueAt(floor, "PlayerFloorIndex"), 2); // two pieces: 0 and 1
  std::string renamed = image;
  // Two bytes before the value is the last letter of the name, so this makes it "Playerx" with the
  // length unchanged.
  renamed[ValueAt(renamed, "PlayerX") - 2] = 'x';
  std::string truth = image;
  truth[ValueAt(truth, "IsMoving")] = 2;
  // Backwards from the checksum: 3 gores, 1 decoration, 2 plants, 2 monsters,
  // with the count before each list.
  std::string falling = image;
  // Eight records, the three counts between the lists and the checksum make 1040 + 12 + 4 = 1056
  // bytes, which leads back to monster 0; its Falling is 104 bytes further on.
  falling[image.size() - 4 - 8 * EntityBytes - 3 * 4 + FallingAt] = 3;
  std::string goreKind = image;
  // The last gore starts 134 bytes before the end, and its record opens with Kind.
  PutU32(goreKind, image.size() - 4 - EntityBytes, 2);
  std::string sizes = image;
  PutU32(sizes, ValueAt(sizes, "GoreImpostorSize"), 64);
  // The sealed images pass the checksum, so the check behind it must name the fault. The version
  // image is left unsealed, since the version has to be judged first.
  const TCase cases[] = {
      {"not a save", "PNG\r\n" + image.substr(6), "q.vsav: not a save (it does not begin with VRESKSAV)"},
      {"a later version", version, "q.vsav: a save of format version 2; this game reads version 1"},
      {"other data", "", "q.vsav: saved on other data"},
      {"a floor past the pieces", Resealed(floor), "q.vsav: damaged save: PlayerFloorIndex 2 is no piece"},
      {"another catalogue", Resealed(renamed), "q.vsav: damaged save: number "},
      {"a truth value of 2", Resealed(truth), "q.vsav: damaged save: number "},
      {"a monster's Falling of 3", Resealed(falling), "q.vsav: damaged save: monster 0: Falling is 3"},
      {"a gore of kind 2", Resealed(goreKind), "q.vsav: damaged save: gore 2: Kind 2 is no gore kind"},
      {"other impostor sizes", Resealed(sizes), "q.vsav: damaged save: impostor sizes 128, 128, 64"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::string message;
    // An empty image marks the case that loads the good image under another digest. Refusal always
    // uses Digest, so its checks are repeated here; a load that went through leaves the message
    // empty and fails below.
    if (c.Image.empty()) {
      const std::string before = SaveGameBytes(Digest);
      try {
        Load(image, Digest + 1);
      } catch (const TSaveError& e) {
        message = e.what();
      }
      EXPECT_TRUE(SaveGameBytes(Digest) == before);
    } else {
      message = Refusal(c.Image);
    }
    EXPECT_EQ(message.rfind(c.Message, 0), 0u) << message;
  }

  // The same file on a level with another count of monsters, or another kind.
  GameMap->Monsters.pop_back();
  EXPECT_EQ(Refusal(image), "q.vsav: saved on another level (2 monsters where the level in play has 1)");
  // The count is two again, so now only the kind of monster 1 differs.
  AddMonster(2, {});
  EXPECT_EQ(Refusal(image), "q.vsav: saved on another level (monster 1 is of kind 0 there, of kind 2 here)");
}

TEST_F(SaveGameTest, MoreGoresThanThereCanBeAreRefused) {
  GameMap->Gores.clear();
  AddGores(MaxGores);
  EXPECT_EQ(SaveGameBytes(Digest).size(), MaxSaveBytes());
  AddGores(1);
  // SaveGameBytes writes all 31 gores; the limit is held when the image is loaded.
  EXPECT_NE(Refusal(SaveGameBytes(Digest)).find("GoreCount 31 is more than the 30 there can be"), std::string::npos);
}

TEST_F(SaveGameTest, FilesAreWrittenWholeAndOnlyOverASave) {
  TTempDir tmp;
  const std::string path = tmp.File("q.vsav");
  const std::string image = SaveGameBytes(Digest);
  WriteSaveGame(path, image);
  // SetUp left a multiple of 3 plus 0.25 here, so the value read back cannot be 99.
  PlayerX = 99;
  ReadSaveGame(path, Digest);
  EXPECT_NE(PlayerX, 99);
  WriteBytes(tmp.File("notes.txt"), {'h', 'i'});
  // The target exists and is not a save, so the write must be refused.
  EXPECT_THROW(WriteSaveGame(tmp.File("notes.txt"), image), TFileWriteError);
  // A file larger than any save of this level is refused before it is read.
  WriteBytes(tmp.File("big.vsav"), std::vector<uint8_t>(MaxSaveBytes() + 1, 0));
  try {
    ReadSaveGame(tmp.File("big.vsav"), Digest);
    ADD_FAILURE() << "accepted";
  } catch (const TDataError& e) {
    EXPECT_NE(std::string(e.what()).find("not a save of the level in play"), std::string::npos) << e.what();
  }
}

} // namespace
