// The save file: written field by field, little-endian, in catalogue order;
// read back through the byte reader into a staged copy of the whole state,
// which is checked against the level in play and only then put in place, so
// that a refused file changes nothing. Of the catalogue's lists and tables,
// JumpTable and GameMap's entity lists are play and are saved; the map's
// pieces, the models, the textures and LevelStart are what start-up made of
// the data pack, which the digest vouches for, and AppDir is where it lies.
#include "game/SaveGame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <vector>

#include "game/Jumping.h"
#include "platform/FileWrite.h"
#include "platform/Platform.h"
#include "state/GameState.h"
#include "world/ByteReader.h"
#include "world/Crc32.h"
#include "world/Definitions.h"
#include "world/FileRead.h"

const char* const SaveSignature = "VRESKSAV";

namespace {

constexpr size_t SignatureBytes = 8;
// Signature, format version, data digest, file length.
constexpr size_t HeaderBytes = SignatureBytes + 4 + 8 + 4;
constexpr size_t ChecksumBytes = 4;
// Kind, Frame, AnimStart, State, AnimLength; Position, Rotation, Scale;
// FloorIndex, FallStart, Health; Falling; WalkX, WalkZ; the fall table's
// started flag and base height.
constexpr size_t EntityBytes = 5 * 4 + 9 * 8 + 3 * 4 + 1 + 2 * 8 + 1 + 8;
// Clock (tick, counter, frequency), cursor, random generator.
constexpr size_t MomentBytes = 4 + 8 + 8 + 2 * 4 + 8 + 4;

// The types a number may have, in the order of their codes in the file (1 to
// 5), and their names in messages.
using TNumberTypes = std::tuple<int32_t, uint32_t, int64_t, double, bool>;
constexpr const char* NumberTypeNames[] = {"int32", "uint32", "int64", "double", "bool"};

// A type's code: its place in TNumberTypes, counted from 1.
template <class T, size_t I = 0>
constexpr uint8_t TypeCode() {
  static_assert(I < std::tuple_size_v<TNumberTypes>, "a type that saves have no code for");
  if constexpr (std::is_same_v<T, std::tuple_element_t<I, TNumberTypes>>)
    return static_cast<uint8_t>(I + 1);
  else
    return TypeCode<T, I + 1>();
}
static_assert(TypeCode<int32_t>() == 1 && TypeCode<bool>() == 5, "the codes saves hold");

template <class T>
constexpr size_t ValueBytes() {
  return std::is_same_v<T, bool> ? 1 : sizeof(T);
}

// Little-endian unsigned fields through the byte reader, by width.
uint8_t ReadU8(TByteReader& r, const char* field) { return static_cast<uint8_t>(r.ReadUnsigned(1, field)); }
uint32_t ReadU32(TByteReader& r, const char* field) { return static_cast<uint32_t>(r.ReadUnsigned(4, field)); }
int64_t ReadI64(TByteReader& r, const char* field) { return static_cast<int64_t>(r.ReadUnsigned(8, field)); }

uint64_t LittleEndian(const uint8_t* p, size_t bytes) {
  uint64_t v = 0;
  for (size_t i = bytes; i-- > 0;) v = v << 8 | p[i];
  return v;
}

// ---- writing ----

void Put(std::string& out, uint64_t v, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutDouble(std::string& out, double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  Put(out, bits, 8);
}

template <class T>
void PutValue(std::string& out, T v) {
  if constexpr (std::is_same_v<T, double>)
    PutDouble(out, v);
  else if constexpr (std::is_same_v<T, bool>)
    out.push_back(v ? 1 : 0);
  else
    Put(out, static_cast<uint64_t>(v), sizeof(T));
}

// A number: its catalogue name, its type, its value.
template <class T>
void PutNumber(std::string& out, const char* name, T v) {
  const size_t length = std::strlen(name);
  out.push_back(static_cast<char>(length));
  out.append(name, length);
  out.push_back(static_cast<char>(TypeCode<T>()));
  PutValue(out, v);
}

void PutVector(std::string& out, const TGLVectord3& v) {
  PutDouble(out, v.X);
  PutDouble(out, v.Y);
  PutDouble(out, v.Z);
}

void PutEntity(std::string& out, const TMultiOb& e) {
  for (int32_t v : {e.Kind, e.Frame, e.AnimStart, e.State, e.AnimLength}) PutValue(out, v);
  PutVector(out, e.Position);
  PutVector(out, e.Rotation);
  PutVector(out, e.Scale);
  for (int32_t v : {e.FloorIndex, e.FallStart, e.Health}) PutValue(out, v);
  PutValue(out, e.Falling);
  PutDouble(out, e.WalkX);
  PutDouble(out, e.WalkZ);
  PutValue(out, e.FallTable.Started());
  PutDouble(out, e.FallTable.BaseHeight());
}

void PutList(std::string& out, const std::vector<std::unique_ptr<TMultiOb>>* list) {
  Put(out, list ? list->size() : 0, 4);
  if (list)
    for (const auto& e : *list) PutEntity(out, e ? *e : TMultiOb());
}

size_t NumbersBytes() {
  size_t bytes = 4;
#define VRESK_SAVE_SIZE(Type, Name, Start, Dump, Meaning, Writers, Readers)                                            \
  bytes += 1 + std::strlen(#Name) + 1 + ValueBytes<Type>();
  VRESK_STATE_SCALARS(VRESK_SAVE_SIZE)
#undef VRESK_SAVE_SIZE
  return bytes;
}

size_t NumberCount() {
  size_t count = 0;
#define VRESK_SAVE_COUNT(Type, Name, Start, Dump, Meaning, Writers, Readers) ++count;
  VRESK_STATE_SCALARS(VRESK_SAVE_COUNT)
#undef VRESK_SAVE_COUNT
  return count;
}

// ---- reading ----

// The catalogue's numbers as a save holds them, before they are put in place.
struct TStagedNumbers {
#define VRESK_SAVE_STAGE(Type, Name, Start, Dump, Meaning, Writers, Readers) Type Name = Start;
  VRESK_STATE_SCALARS(VRESK_SAVE_STAGE)
#undef VRESK_SAVE_STAGE
};

struct TStaged {
  uint32_t Tick = 0;
  int64_t Counter = 0, Frequency = 0;
  TPoint Cursor;
  TRandomState Random;
  TStagedNumbers Numbers;
  std::unique_ptr<TJumpTable> Jump = std::make_unique<TJumpTable>(); // 80 KB: not on the stack
  std::vector<TMultiOb> Monsters, Plants, Decos, Gores;
};

bool ReadTruth(TByteReader& r, const char* field) {
  const size_t at = r.Offset();
  const uint8_t v = ReadU8(r, field);
  if (v > 1) r.Fail(std::string(field) + " is " + std::to_string(v) + ", neither 0 nor 1", at);
  return v == 1;
}

template <class T>
T ReadValue(TByteReader& r, const char* field) {
  if constexpr (std::is_same_v<T, double>)
    return r.ReadDouble(field);
  else if constexpr (std::is_same_v<T, bool>)
    return ReadTruth(r, field);
  else if constexpr (std::is_same_v<T, int32_t>)
    return r.ReadInt32(field);
  else if constexpr (std::is_same_v<T, uint32_t>)
    return ReadU32(r, field);
  else
    return ReadI64(r, field);
}

const char* TypeName(uint8_t code) {
  return code >= 1 && code <= std::size(NumberTypeNames) ? NumberTypeNames[code - 1] : "an unknown type";
}

// One number, which must be the catalogue's next one: the same name and
// type. Any other was written by a build with another catalogue.
template <class T>
void ReadNumber(TByteReader& r, size_t index, const char* name, T& out) {
  r.SetContext("number", index);
  const size_t at = r.Offset();
  const uint8_t length = ReadU8(r, "its name's length");
  const std::string found = r.ReadBytes(length, "its name");
  const uint8_t type = ReadU8(r, "its type");
  if (found != name || type != TypeCode<T>())
    r.Fail("made by another build of the game: " + Printable(found) + " of " + TypeName(type) +
               " where this game has " + name + " of " + TypeName(TypeCode<T>()),
           at);
  out = ReadValue<T>(r, name);
}

TMultiOb ReadEntity(TByteReader& r) {
  TMultiOb e;
  e.Kind = r.ReadInt32("Kind");
  e.Frame = r.ReadInt32("Frame");
  e.AnimStart = r.ReadInt32("AnimStart");
  e.State = r.ReadInt32("State");
  e.AnimLength = r.ReadInt32("AnimLength");
  e.Position = ReadVector3(r, "Position");
  e.Rotation = ReadVector3(r, "Rotation");
  e.Scale = ReadVector3(r, "Scale");
  e.FloorIndex = r.ReadInt32("FloorIndex");
  e.FallStart = r.ReadInt32("FallStart");
  e.Health = r.ReadInt32("Health");
  e.Falling = ReadTruth(r, "Falling");
  e.WalkX = r.ReadDouble("WalkX");
  e.WalkZ = r.ReadDouble("WalkZ");
  const bool started = ReadTruth(r, "the fall table's flag");
  const double base = r.ReadDouble("the fall table's height");
  if (started) e.FallTable.Start(FallProfileDrops(), base);
  return e;
}

// A list of the map; the level in play fixes its length (monsters, plants,
// decorations) or bounds it (gores), and the kinds of the map's entities,
// which never change while playing.
void ReadList(TByteReader& r, const std::string& name, const char* what, const char* whats, const char* countField,
              const std::vector<std::unique_ptr<TMultiOb>>* level, std::vector<TMultiOb>& out) {
  r.SetContext("");
  const size_t at = r.Offset();
  const int32_t count = r.ReadCount(countField, EntityBytes);
  if (level && static_cast<size_t>(count) != level->size())
    throw TSaveError(name + ": saved on another level (" + std::to_string(count) + " " + whats +
                     " where the level in play has " + std::to_string(level->size()) + ")");
  if (!level && count > MaxGores)
    r.Fail(std::string(countField) + " " + std::to_string(count) + " is more than the " + std::to_string(MaxGores) +
               " there can be",
           at);
  out.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    r.SetContext(what, static_cast<size_t>(i));
    const size_t start = r.Offset();
    out.push_back(ReadEntity(r));
    const int32_t kind = out.back().Kind;
    if (level && (*level)[static_cast<size_t>(i)] && kind != (*level)[static_cast<size_t>(i)]->Kind)
      throw TSaveError(name + ": saved on another level (" + what + " " + std::to_string(i) + " is of kind " +
                       std::to_string(kind) + " there, of kind " +
                       std::to_string((*level)[static_cast<size_t>(i)]->Kind) + " here)");
    if (!level && (kind < 0 || kind >= GoreKinds))
      r.Fail("Kind " + std::to_string(kind) + " is no gore kind (0 to " + std::to_string(GoreKinds - 1) + ")", start);
  }
}

// An index into the map's pieces: one of them, or 0 on a map without any.
bool PieceIndex(int32_t index) {
  const size_t pieces = GameMap->Objects.size();
  return index >= 0 && static_cast<size_t>(index) < std::max<size_t>(pieces, 1);
}

void CheckStaged(const TStaged& s, const std::string& name) {
  auto damaged = [&](const std::string& what) { throw TSaveError(name + ": damaged save: " + what); };
  const TStagedNumbers& n = s.Numbers;
  if (!PieceIndex(n.PlayerFloorIndex))
    damaged("PlayerFloorIndex " + std::to_string(n.PlayerFloorIndex) + " is no piece");
  if (!PieceIndex(n.FloorHitIndex)) damaged("FloorHitIndex " + std::to_string(n.FloorHitIndex) + " is no piece");
  const std::vector<TMultiOb>* lists[] = {&s.Monsters, &s.Plants, &s.Decos, &s.Gores};
  const char* names[] = {"monster", "plant", "decoration", "gore"};
  for (size_t l = 0; l < 4; ++l)
    for (size_t i = 0; i < lists[l]->size(); ++i)
      if (!PieceIndex((*lists[l])[i].FloorIndex))
        damaged(std::string(names[l]) + " " + std::to_string(i) + ": FloorIndex " +
                std::to_string((*lists[l])[i].FloorIndex) + " is no piece");
  // The impostor targets were made at start-up with these sides.
  if (n.MonsterImpostorSize != MonsterImpostorSize || n.GunImpostorSize != GunImpostorSize ||
      n.GoreImpostorSize != GoreImpostorSize)
    damaged("impostor sizes " + std::to_string(n.MonsterImpostorSize) + ", " + std::to_string(n.GunImpostorSize) +
            ", " + std::to_string(n.GoreImpostorSize) + " where the game made " + std::to_string(MonsterImpostorSize) +
            ", " + std::to_string(GunImpostorSize) + ", " + std::to_string(GoreImpostorSize));
}

void ReadBody(TByteReader& r, const std::string& name, TStaged& s) {
  r.SetContext("the moment of the save");
  s.Tick = ReadU32(r, "the tick");
  s.Counter = ReadI64(r, "the counter");
  s.Frequency = ReadI64(r, "the counter's frequency");
  s.Cursor.X = r.ReadInt32("the cursor");
  s.Cursor.Y = r.ReadInt32("the cursor");
  s.Random.State = r.ReadUnsigned(8, "the random generator");
  s.Random.Seed = ReadU32(r, "the random generator's seed");

  r.SetContext("");
  const size_t at = r.Offset();
  const uint32_t numbers = ReadU32(r, "the count of numbers");
  if (numbers != NumberCount())
    r.Fail("made by another build of the game: " + std::to_string(numbers) + " numbers where this game has " +
               std::to_string(NumberCount()),
           at);
  size_t index = 0;
#define VRESK_SAVE_READ(Type, Name, Start, Dump, Meaning, Writers, Readers)                                            \
  ReadNumber(r, index++, #Name, s.Numbers.Name);
  VRESK_STATE_SCALARS(VRESK_SAVE_READ)
#undef VRESK_SAVE_READ

  r.SetContext("JumpTable");
  const size_t jumpAt = r.Offset();
  const uint32_t jumps = ReadU32(r, "its length");
  if (jumps != HeightTableLength)
    r.Fail("its length " + std::to_string(jumps) + " is not " + std::to_string(HeightTableLength), jumpAt);
  std::vector<double> heights;
  r.ReadRecords("its heights", heights, HeightTableLength,
                [](const uint8_t* p) { return TByteReader::DecodeDouble(p); });
  std::copy(heights.begin(), heights.end(), s.Jump->begin());

  ReadList(r, name, "monster", "monsters", "MonsterCount", &GameMap->Monsters, s.Monsters);
  ReadList(r, name, "plant", "plants", "PlantCount", &GameMap->Plants, s.Plants);
  ReadList(r, name, "decoration", "decorations", "DecoCount", &GameMap->Decos, s.Decos);
  ReadList(r, name, "gore", "gores", "GoreCount", nullptr, s.Gores);
  r.SetContext("");
  if (r.Remaining() != 0) r.Fail(std::to_string(r.Remaining()) + " bytes after the gores", r.Offset());
}

std::vector<std::unique_ptr<TMultiOb>> MakeList(const std::vector<TMultiOb>& staged) {
  std::vector<std::unique_ptr<TMultiOb>> list;
  list.reserve(staged.size());
  for (const TMultiOb& e : staged) list.push_back(std::make_unique<TMultiOb>(e));
  return list;
}

// The counter's origin for a save taken where the counter ran at another
// rate (another system): the time since the map started is kept, in the
// units of this one.
int64_t RescaledStartCounter(int64_t counter, int64_t start, int64_t from, int64_t to) {
  const int64_t counts = static_cast<int64_t>(static_cast<uint64_t>(counter) - static_cast<uint64_t>(start));
  long double scaled = static_cast<long double>(counts) * static_cast<long double>(to) / static_cast<long double>(from);
  constexpr long double Limit = static_cast<long double>(std::numeric_limits<int64_t>::max() / 2);
  scaled = std::fmax(-Limit, std::fmin(Limit, std::nearbyint(scaled)));
  return static_cast<int64_t>(static_cast<uint64_t>(counter) - static_cast<uint64_t>(static_cast<int64_t>(scaled)));
}

// Everything that can fail (the allocations) comes first; then the state is
// assigned, which cannot.
void Apply(TStaged& s) {
  auto monsters = MakeList(s.Monsters), plants = MakeList(s.Plants), decos = MakeList(s.Decos),
       gores = MakeList(s.Gores);
  // The view's size is the window's, whatever it was when the save was taken.
  const int32_t width = ViewWidth, height = ViewHeight;
#define VRESK_SAVE_APPLY(Type, Name, Start, Dump, Meaning, Writers, Readers) Name = s.Numbers.Name;
  VRESK_STATE_SCALARS(VRESK_SAVE_APPLY)
#undef VRESK_SAVE_APPLY
  ViewWidth = width;
  ViewHeight = height;
  JumpTable = *s.Jump;
  GameMap->Monsters = std::move(monsters);
  GameMap->Plants = std::move(plants);
  GameMap->Decos = std::move(decos);
  GameMap->Gores = std::move(gores);
  SetRandomGeneratorState(s.Random);
  const int64_t frequency = HighResFrequency();
  if (frequency > 0 && s.Frequency > 0 && frequency != s.Frequency) {
    StartCounter = RescaledStartCounter(s.Counter, StartCounter, s.Frequency, frequency);
    CounterFrequency = frequency;
  }
  SetGameClock(s.Tick, s.Counter);
  SetCursorPos(s.Cursor.X, s.Cursor.Y);
}

uint32_t LittleEndian32(const uint8_t* p) { return static_cast<uint32_t>(LittleEndian(p, 4)); }

} // namespace

std::string SaveGameBytes(uint64_t dataDigest) {
  std::string out(SaveSignature, SignatureBytes);
  out.reserve(MaxSaveBytes());
  Put(out, SaveVersion, 4);
  Put(out, dataDigest, 8);
  Put(out, 0, 4); // the file's length, filled in below
  Put(out, GetTickCount(), 4);
  PutValue(out, HighResCounter());
  PutValue(out, HighResFrequency());
  const TPoint cursor = GetCursorPos();
  PutValue(out, cursor.X);
  PutValue(out, cursor.Y);
  const TRandomState random = RandomGeneratorState();
  Put(out, random.State, 8);
  Put(out, random.Seed, 4);

  Put(out, NumberCount(), 4);
#define VRESK_SAVE_WRITE(Type, Name, Start, Dump, Meaning, Writers, Readers) PutNumber<Type>(out, #Name, Name);
  VRESK_STATE_SCALARS(VRESK_SAVE_WRITE)
#undef VRESK_SAVE_WRITE

  Put(out, HeightTableLength, 4);
  // Four fifths of the file: copied as it lies where doubles are stored
  // little-endian, as the file has them.
  if constexpr (HostIsLittleEndian)
    out.append(reinterpret_cast<const char*>(JumpTable.data()), JumpTable.size() * sizeof(double));
  else
    for (double h : JumpTable) PutDouble(out, h);
  const TMap* map = GameMap.get();
  PutList(out, map ? &map->Monsters : nullptr);
  PutList(out, map ? &map->Plants : nullptr);
  PutList(out, map ? &map->Decos : nullptr);
  PutList(out, map ? &map->Gores : nullptr);

  const size_t length = out.size() + ChecksumBytes;
  for (size_t i = 0; i < 4; ++i) out[HeaderBytes - 4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  Put(out, Crc32(out.data(), out.size()), 4);
  return out;
}

size_t MaxSaveBytes() {
  size_t entities = MaxGores;
  if (GameMap) entities += GameMap->Monsters.size() + GameMap->Plants.size() + GameMap->Decos.size();
  return HeaderBytes + MomentBytes + NumbersBytes() + 4 + HeightTableLength * 8 + 4 * 4 + entities * EntityBytes +
         ChecksumBytes;
}

void LoadSaveGame(const uint8_t* data, size_t size, const std::string& name, uint64_t dataDigest) {
  if (!GameMap) throw TSaveError(name + ": there is no level in play to load it into");
  if (size < SignatureBytes || std::memcmp(data, SaveSignature, SignatureBytes) != 0)
    throw TSaveError(name + ": not a save (it does not begin with " + SaveSignature + ")");
  if (size < HeaderBytes + ChecksumBytes)
    throw TSaveError(name + ": truncated save: " + std::to_string(size) + " bytes, less than its header");
  const uint32_t version = LittleEndian32(data + SignatureBytes);
  if (version != SaveVersion)
    throw TSaveError(name + ": a save of format version " + std::to_string(version) + "; this game reads version " +
                     std::to_string(SaveVersion));
  const uint32_t length = LittleEndian32(data + HeaderBytes - 4);
  if (size < length)
    throw TSaveError(name + ": truncated save: the file holds " + std::to_string(size) + " of its " +
                     std::to_string(length) + " bytes");
  if (size > length)
    throw TSaveError(name + ": damaged save: " + std::to_string(size - length) + " bytes after its end");
  if (Crc32(data, size - ChecksumBytes) != LittleEndian32(data + size - ChecksumBytes))
    throw TSaveError(name + ": damaged save: checksum mismatch");
  if (LittleEndian(data + SignatureBytes + 4, 8) != dataDigest)
    throw TSaveError(name + ": saved on other data (the data pack in play differs from the one the save was made on)");

  try {
    TStaged staged;
    // Faults inside read "NAME: damaged save: <where>: <what> at byte N".
    TByteReader r(data + HeaderBytes, size - HeaderBytes - ChecksumBytes, name + ": damaged save");
    ReadBody(r, name, staged);
    CheckStaged(staged, name);
    Apply(staged);
  } catch (const TSaveError&) {
    throw;
  } catch (const TDataError& e) {
    throw TSaveError(e.what());
  } catch (const std::bad_alloc&) {
    throw TSaveError(name + ": not enough memory to load it");
  }
}

void WriteSaveGame(const std::string& path, const std::string& image) {
  TWriteRules rules;
  rules.Kind = &SaveFileKind();
  WriteFileWhole(path, image.data(), image.size(), rules);
}

void ReadSaveGame(const std::string& path, uint64_t dataDigest) {
  const size_t limit = MaxSaveBytes();
  const std::vector<uint8_t> bytes = ReadWholeFile(
      path, limit, "not a save of the level in play (larger than the " + std::to_string(limit) + " bytes it can take)");
  LoadSaveGame(bytes.data(), bytes.size(), path, dataDigest);
}

const TFileKind& SaveFileKind() {
  static const TFileKind kind = FileKindWithMagic("a saved game", SaveSignature);
  return kind;
}
