// A demo of arbitrary bytes replayed whole, as vresk-sim --demo does: the
// game's own start-up on a small data set, then every turn through the frame
// loop with the demo answering every reading (clock, counter and frequency,
// keys, cursor, screen and window), under ASan and UBSan. The harness makes
// the data digest and the checksum right (the digest at bytes 12 to 19, the
// CRC in the last four bytes), so that the fuzzer reaches the records and
// the gameplay behind them. Nothing may crash, overflow or read out of
// bounds; a refused demo names the file.
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzCheck.h"
#include "assets/DataDigest.h"
#include "assets/Picture.h"
#include "assets/Startup.h"
#include "sim/DemoRun.h"
#include "support/CloseForm.h"
#include "world/Crc32.h"
#include "world/DemoFile.h"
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

// The catalogue's models (one triangle) and pictures (2 x 2), two world
// textures and an empty map, made once in memory-backed storage.
struct TDataSet {
  fs::path Dir;
  uint64_t Digest = 0;
  TDataSet() {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "vresk-fuzz-demo-XXXXXX").string();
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
    for (int32_t i = 0; i < 2; ++i) WriteFile(Dir / Native(WorldTextureFile(i)), png);
    WriteFile(Dir / Native(MapFile), SerializeMap(TMap{}));
    Digest = DataPackDigest(Dir.string());
  }
  ~TDataSet() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

TDataSet& DataSet() {
  static TDataSet set;
  return set;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDataSet& set = DataSet();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size >= 20)
    for (int i = 0; i < 8; ++i) bytes[12 + static_cast<size_t>(i)] = static_cast<char>(set.Digest >> (8 * i));
  if (size >= 24) {
    const uint32_t crc = Crc32(bytes.data(), size - 4);
    for (int i = 0; i < 4; ++i) bytes[size - 4 + static_cast<size_t>(i)] = static_cast<char>(crc >> (8 * i));
  }
  const std::string demo = (set.Dir / "input.demo").string();
  WriteBytes(demo, std::vector<uint8_t>(bytes.begin(), bytes.end()));

  TSimOptions options;
  options.DataDir = set.Dir.string();
  std::FILE* out = std::fopen("/dev/null", "w");
  std::FILE* err = std::tmpfile();
  FUZZ_CHECK(out && err, "no output files");
  const int status = RunSimDemo(options, demo, "", out, err);
  std::fclose(out);
  // A refusal names the demo.
  std::rewind(err);
  std::string message(512, '\0');
  message.resize(std::fread(message.data(), 1, message.size(), err));
  std::fclose(err);
  FUZZ_CHECK(status == 0 || status == 1, "status " + std::to_string(status));
  if (status == 1) FUZZ_CHECK(StartsWith(message, "vresk-sim: " + demo) || StartsWith(message, "vresk: "), message);

  // As the simulator's process would end: the form and its hooks go.
  CloseMainForm();
  return 0;
}
