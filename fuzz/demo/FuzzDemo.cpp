// The demo reader on arbitrary bytes, with the checksum out of the way (the
// input's last four bytes are replaced by the CRC of the rest, which is right
// whenever the end record closes the input), so that the fuzzer reaches the
// records. A refused demo names the file; an accepted one is exactly what the
// writer makes of it (a cut one: the whole turns its file begins with), and
// the player answers every turn of it without reading outside it.
#include <cstring>

#include "FuzzCheck.h"
#include "platform/ScriptedPlatform.h"
#include "world/Crc32.h"
#include "world/DemoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string Name = "fuzz.demo";
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size >= 4) {
    const uint32_t crc = Crc32(bytes.data(), size - 4);
    for (int i = 0; i < 4; ++i) bytes[size - 4 + static_cast<size_t>(i)] = static_cast<char>(crc >> (8 * i));
  }
  TDemo demo;
  try {
    demo = ParseDemo(bytes, Name);
  } catch (const TDemoError& e) {
    const std::string what = e.what();
    FUZZ_CHECK(StartsWith(what, Name + ": "), what);
    return 0;
  }
  // A whole demo is exactly what the writer makes of it; a cut one is its
  // whole turns, which the file begins with. The writer writes the current
  // format version: an older demo comes back with that version in its header
  // (bytes 8 to 11) and, whole, with the checksum made again.
  const std::string written = DemoBytes(demo);
  std::string expected = bytes;
  for (int i = 0; i < 4; ++i) expected[8 + static_cast<size_t>(i)] = static_cast<char>(DemoVersion >> (8 * i));
  if (!demo.Cut) {
    const uint32_t crc = Crc32(expected.data(), size - 4);
    for (int i = 0; i < 4; ++i) expected[size - 4 + static_cast<size_t>(i)] = static_cast<char>(crc >> (8 * i));
    FUZZ_CHECK(written == expected, "the writer does not give back the bytes that were read");
  } else {
    const std::string turns = written.substr(0, written.size() - 9);
    FUZZ_CHECK(turns.size() < expected.size() && expected.compare(0, turns.size(), turns) == 0,
               "a cut demo is not the whole turns its file begins with");
    FUZZ_CHECK(bytes[turns.size()] == static_cast<char>(TDemoTag::Turn), "a cut demo ends before a turn");
  }
  TDemoPlayer player(std::make_unique<TScriptedPlatform>(), demo);
  TWindowEvents sink;
  for (size_t turn = 0; turn < demo.TurnStart.size() + 1; ++turn) {
    player.TickCount();
    player.Counter();
    player.CounterFrequency();
    player.KeyHeld(VK_W);
    player.KeyHeld(300);
    player.CursorPos();
    player.WindowBounds();
    player.WindowActive();
    player.PumpEvents(true, sink);
    player.PumpEvents(false, sink);
  }
  FUZZ_CHECK(player.Finished(), "the player did not reach the end");
  return 0;
}
