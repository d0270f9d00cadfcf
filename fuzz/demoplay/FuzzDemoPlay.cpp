// A demo of arbitrary bytes replayed whole, as vresk-sim --demo does: the
// game's own start-up on a small data set, then every turn through the frame
// loop with the demo answering every reading (clock, counter and frequency,
// keys, cursor, screen and window), under ASan and UBSan. The harness makes
// the data digest and the checksum right (the digest at bytes 12 to 19, the
// CRC in the last four bytes), so that the fuzzer reaches the records and
// the gameplay behind them. Nothing may crash, overflow or read out of
// bounds; a refused demo names the file.
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzPack.h"
#include "assets/DataDigest.h"
#include "sim/DemoRun.h"
#include "support/CloseForm.h"
#include "world/Crc32.h"
#include "world/DemoFile.h"
#include "world/Writers.h"

namespace {

// Two world textures and an empty map, made once.
struct TDataSet {
  TFuzzPack Pack{"vresk-fuzz-demo-", 2, TMap{}};
  uint64_t Digest = DataPackDigest(Pack.Dir.string());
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
  const std::string demo = (set.Pack.Dir / "input.demo").string();
  WriteBytes(demo, std::vector<uint8_t>(bytes.begin(), bytes.end()));

  TSimOptions options;
  options.DataDir = set.Pack.Dir.string();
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
