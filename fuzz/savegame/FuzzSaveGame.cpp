// A save of arbitrary bytes loaded into a game in play, as F9 loads one: the
// game's own start-up on a small data set (the level of SaveWorld.h), then
// each input loaded over a fresh start of that level. The harness makes the
// data digest, the file length and the checksum right (bytes 12 to 23 and
// the last four), so that the fuzzer reaches the body. A refused save names
// the file and changes nothing: the game's own image of itself stays the same
// to the byte. An accepted one is played for a few frames through the frame
// loop. Nothing may crash, overflow or read out of bounds.
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzPack.h"
#include "SaveWorld.h"
#include "assets/DataDigest.h"
#include "game/SaveGame.h"
#include "world/Crc32.h"

namespace {

// One world texture and the level, started once headless.
struct TGame {
  TFuzzPack Pack{"vresk-fuzz-save-", 1, *SaveWorldMap()};
  uint64_t Digest = DataPackDigest(Pack.Dir.string());
  TScriptedPlatform* Platform = &StartOnPack(Pack);
};

TGame& Game() {
  static TGame game;
  return game;
}

void Put(std::string& bytes, size_t at, uint64_t v, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGame& game = Game();
  // Every input from the same moment of the same fresh level.
  TScriptedPlatform& p = *game.Platform;
  p.HeldKeys.clear();
  p.PendingKeyDowns.clear();
  SetGameClock(1000000, 10000000000);
  SeedRandom(1);
  RestartMap();
  p.Cursor = {960, 540};

  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size >= 24) {
    Put(bytes, 12, game.Digest, 8);
    Put(bytes, 20, size, 4);
  }
  if (size >= 28) Put(bytes, size - 4, Crc32(bytes.data(), size - 4), 4);

  const std::string before = SaveGameBytes(game.Digest);
  const std::string name = "fuzz.vsav";
  try {
    LoadSaveGame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name, game.Digest);
  } catch (const TSaveError& e) {
    FUZZ_CHECK(StartsWith(e.what(), name + ": "), e.what());
    FUZZ_CHECK(SaveGameBytes(game.Digest) == before, std::string("a refused save changed the game: ") + e.what());
    return 0;
  }
  // Accepted: the game's image of itself is the save, but for the view's
  // size, which stays the window's.
  FUZZ_CHECK(SaveGameBytes(game.Digest).size() == bytes.size(), "the game does not save what it loaded");
  p.Hold(VK_W, data[size / 2] & 1);
  p.Hold(VK_LBUTTON, data[size / 3] & 1);
  for (int frame = 0; frame < 8; ++frame) {
    p.Cursor.X += 7;
    p.AdvanceMicroseconds(16000);
    Application.ProcessOnce(false);
    FUZZ_CHECK(GameMap && GameMap->Gores.size() <= MaxGores, "more gores than there can be");
  }
  return 0;
}
