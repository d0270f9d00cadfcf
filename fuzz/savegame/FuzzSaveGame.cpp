// A save of arbitrary bytes loaded into a game in play, as F9 loads one: the
// game's own start-up on a small data set (the level of SaveWorld.h), then
// each input loaded over a fresh start of that level. The harness makes the
// data digest, the file length and the checksum right (bytes 12 to 23 and
// the last four), so that the fuzzer reaches the body. A refused save names
// the file and changes nothing: the game's own image of itself stays the same
// to the byte. An accepted one is played for a few frames through the frame
// loop. Nothing may crash, overflow or read out of bounds.
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzCheck.h"
#include "SaveWorld.h"
#include "app/Unit1.h"
#include "assets/DataDigest.h"
#include "assets/Picture.h"
#include "assets/Startup.h"
#include "game/SaveGame.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "world/Crc32.h"
#include "world/Writers.h"

namespace fs = std::filesystem;

namespace {

std::string Native(std::string relative) {
  for (char& c : relative)
    if (c == '\\') c = '/';
  while (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
  return relative;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  WriteBytes(path.string(), bytes);
}

// The catalogue's models (one triangle) and pictures (2 x 2), one world
// texture and the level, started once headless.
struct TGame {
  fs::path Dir;
  uint64_t Digest = 0;
  TScriptedPlatform* Platform = nullptr;
  TGame() {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "vresk-fuzz-save-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()), "no temporary directory");
    Dir = pattern;
    TObjekt model;
    model.Frames = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    model.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
    model.Faces = {{0, 0, 1, 1, 2, 2}};
    for (const TModelCatalogueEntry& entry : ModelCatalogue())
      for (int32_t i = 0; i < entry.Count; ++i)
        WriteFile(Dir / Native(entry.Pattern + std::to_string(i)), SerializeModel(model));
    const std::vector<uint8_t> png = EncodePng(2, 2, std::vector<uint8_t>(16, 200));
    for (const TTextureCatalogueEntry& entry : TextureCatalogue())
      for (const std::string& file : entry.Files) WriteFile(Dir / Native(file), png);
    WriteFile(Dir / Native(WorldTextureFile(0)), png);
    WriteFile(Dir / Native(MapFile), SerializeMap(*SaveWorldMap()));
    Digest = DataPackDigest(Dir.string());

    ResetGameState();
    Platform = &UseScriptedPlatform();
    GraphicsEnabled = false;
    Application.ExeName = (Dir / "vresk").string();
    SeedRandom(1);
    Application.CreateForm(Form1);
    FUZZ_CHECK(static_cast<bool>(Application.OnIdle), "the start-up failed");
  }
  ~TGame() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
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
