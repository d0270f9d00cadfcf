// Demos: what a shared demo may hold.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Classes.h"
#include "Samples.h"
#include "assets/DataDigest.h"
#include "world/Crc32.h"
#include "world/DemoFile.h"

namespace {

// The file image of a demo under another format version, its checksum made
// again: a reader that still checks it finds nothing wrong but the version.
std::string WithVersion(std::string bytes, uint32_t version) {
  for (int i = 0; i < 4; ++i) bytes[8 + static_cast<size_t>(i)] = static_cast<char>((version >> (8 * i)) & 0xFF);
  const uint32_t crc = Crc32(bytes.data(), bytes.size() - 4);
  for (int i = 0; i < 4; ++i)
    bytes[bytes.size() - 4 + static_cast<size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  return bytes;
}

// What a shared demo may hold in the game controller's record: the look
// stick at and past the ends of its range, the record in a demo of the
// version before it, cut short, and in millions; and, since the
// controller's buttons are recorded as keys, keys and key-downs of codes the
// game and the controller never give.
void ControllerRecords(TBench& b, const TReader& demoReader, uint64_t digest, const std::string& demo) {
  using TTurn = std::function<void(TDemo&, int)>;
  const auto stick = [](int32_t x, int32_t y) {
    return TTurn([x, y](TDemo& d, int) { d.Records.push_back({TDemoTag::Pad, 0, 0, 0, x, y}); });
  };
  const std::string refusedClass = "demo: controller stick past -32767 to 32767, the controller record in a version 1 "
                                   "demo, cut inside one before the first whole turn";
  const std::pair<TTurn, std::string> refused[] = {
      {stick(-32768, 0), "controller stick -32768, 0"},
      {stick(0, 32768), "controller stick 0, 32768"},
      {stick(INT32_MIN, INT32_MAX), "controller stick -2147483648, 2147483647"},
  };
  for (const auto& [turn, says] : refused) {
    WriteDemo(demo, SampleDemo(digest, 20, turn));
    Check(refusedClass, demoReader, demo, b.Scratch, TExpect::Refusal, says);
  }
  // Version 1 had no controller record: its type byte is unknown there.
  const std::string withStick = WithVersion(DemoBytes(SampleDemo(digest, 20, stick(100, -100))), 1);
  Write(demo, TBytes(withStick.begin(), withStick.end()));
  Check(refusedClass, demoReader, demo, b.Scratch, TExpect::Refusal, "unknown record type 13");
  // Cut inside a controller record of the start-up turn.
  TDemo startUp = SampleDemo(digest, 0);
  startUp.Records.push_back({TDemoTag::Pad, 0, 0, 0, 32767, 32767});
  const std::string startUpBytes = DemoBytes(startUp);
  Write(demo, TBytes(startUpBytes.begin(), startUpBytes.end() - 9 - 4));
  Check(refusedClass, demoReader, demo, b.Scratch, TExpect::Refusal, "before its first whole turn");

  const std::string acceptedClass = "demo: controller stick at the ends of its range at 1000 degrees a second, version "
                                    "1, cut inside a controller record, 7 million in a turn, keys of no key";
  const std::string fastPad = "pad = on\npad-look-speed = 1000\n";
  const TTurn accepted[] = {
      [](TDemo& d, int t) {
        d.Records.push_back({TDemoTag::Pad, 0, 0, 0, t % 2 ? 32767 : -32767, t % 3 ? -32767 : 32767});
      },
      // The keys the game never reads held, key-downs of every width.
      [](TDemo& d, int) {
        for (uint16_t key : {0, 2, 255}) d.Records.push_back({TDemoTag::Key, 0, key, 1});
        for (uint16_t key : {0, 255, 256, 0x7FFF, 0xFFFF}) d.Records.push_back({TDemoTag::KeyDown, 0, key});
      },
  };
  for (const TTurn& turn : accepted) {
    TDemo d = SampleDemo(digest, 60, turn);
    d.Header.Settings = fastPad;
    WriteDemo(demo, d);
    Check(acceptedClass, demoReader, demo, b.Scratch, TExpect::Acceptance);
  }
  // A version 1 demo without the record still plays.
  const std::string old = WithVersion(DemoBytes(SampleDemo(digest, 20)), 1);
  Write(demo, TBytes(old.begin(), old.end()));
  Check(acceptedClass, demoReader, demo, b.Scratch, TExpect::Acceptance);
  // Cut 1 to 8 bytes into a controller record of its last turn: the whole
  // turns play.
  for (size_t into : {1, 8}) {
    const std::string cut = DemoBytes(SampleDemo(digest, 20, stick(5, 5)));
    // The end record (9 bytes) and the last controller record (9) off, then
    // `into` bytes of that record back.
    Write(demo, TBytes(cut.begin(), cut.end() - 18 + static_cast<std::ptrdiff_t>(into)));
    Check(acceptedClass, demoReader, demo, b.Scratch, TExpect::Acceptance);
  }
  // Seven million controller records (63 MB, near the largest demo) ahead
  // of a turn's other readings: every other reading of that turn is found
  // past them.
  TDemo many = SampleDemo(digest, 20);
  many.Header.Settings = fastPad;
  const size_t turn = many.TurnStart[10];
  many.Records.insert(many.Records.begin() + static_cast<std::ptrdiff_t>(turn), 7000000,
                      {TDemoTag::Pad, 0, 0, 0, 32767, -32767});
  for (size_t t = 11; t < many.TurnStart.size(); ++t) many.TurnStart[t] += 7000000;
  WriteDemo(demo, many);
  Check(acceptedClass, demoReader, demo, b.Scratch, TExpect::Acceptance);
}

} // namespace

void Demos(TBench& b) {
  if (fs::is_directory(b.Pack)) {
    const TReader demoReader{"vresk-sim --demo",
                             [&](const std::string& f) {
                               return std::vector<std::string>{b.Sim, "--demo", f};
                             },
                             1};
    const uint64_t digest = DataPackDigest(b.Bin.string());
    const std::string demo = (b.Dir / "sample.demo").string();
    WriteDemo(demo, SampleDemo(digest, 20));
    MeasureBaseline(demoReader, demoReader.Args(demo), b.Scratch);
    using TTurn = std::function<void(TDemo&, int)>;
    const auto add = [](TDemoRecord r) { return TTurn([r](TDemo& d, int) { d.Records.push_back(r); }); };
    const std::pair<TTurn, std::string> refused[] = {
        {add({TDemoTag::Screen, 0, 0, 0, 32767, 32767}), "screen size 32767 x 32767"},
        {add({TDemoTag::Screen, 0, 0, 0, 1920, INT32_MIN}), "screen size 1920 x -2147483648"},
        {add({TDemoTag::Window, 0, 0, 0, 0, 0, 16385, 600}), "window size 16385 x 600"},
        {[](TDemo& d, int) {
           d.Records.insert(d.Records.end(), MaxEventsPerTurn + 1, {TDemoTag::KeyDown, 0, 13});
         },
         "more than 256 key and close events"},
    };
    for (const auto& [turn, says] : refused) {
      WriteDemo(demo, SampleDemo(digest, 20, turn));
      Check("demo: screen or window beyond 16384, more than 256 events in a turn, escape bytes, no whole turn",
            demoReader, demo, b.Scratch, TExpect::Refusal, says);
    }
    TDemo escape = SampleDemo(digest, 3);
    escape.Header.Settings = "\x1b[2J\a = 1\n";
    WriteDemo(demo, escape);
    Check("demo: screen or window beyond 16384, more than 256 events in a turn, escape bytes, no whole turn",
          demoReader, demo, b.Scratch, TExpect::Refusal, "\\x1b[2J\\x07");
    // Cut inside its start-up turn, before the first turn opens.
    const std::string whole = DemoBytes(SampleDemo(digest, 1));
    const size_t firstTurn = DemoBytes(SampleDemo(digest, 0)).size() - 9;
    Write(demo, TBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(firstTurn - 4)));
    Check("demo: screen or window beyond 16384, more than 256 events in a turn, escape bytes, no whole turn",
          demoReader, demo, b.Scratch, TExpect::Refusal, "before its first whole turn");

    const int64_t far = int64_t{1} << 62;
    const TTurn accepted[] = {
        // Counters leaping by 2^62 at frequency 1.
        [&](TDemo& d, int t) {
          for (TDemoRecord& r : d.Records) {
            if (r.Tag == TDemoTag::Frequency) r.Value = 1;
            if (r.Tag == TDemoTag::Counter && &r == &d.Records.back() - 1) r.Value = t % 2 ? far : -far;
          }
        },
        // The cursor and the window's corner at the ends of the 32-bit range.
        [](TDemo& d, int t) {
          d.Records.back() = {TDemoTag::Cursor, 0, 0, 0, t % 2 ? INT32_MAX : INT32_MIN, t % 3 ? INT32_MIN : INT32_MAX};
          d.Records.push_back({TDemoTag::Window, 0, 0, 0, INT32_MIN, INT32_MAX, 16384, 16384});
        },
        // 256 Alt+Enter presses in every turn.
        [](TDemo& d, int) {
          d.Records.push_back({TDemoTag::Key, 0, 0x12, 1});
          d.Records.insert(d.Records.end(), MaxEventsPerTurn, {TDemoTag::KeyDown, 0, 13});
        },
    };
    for (const TTurn& turn : accepted) {
      WriteDemo(demo, SampleDemo(digest, 60, turn));
      Check("demo: counters leaping by 2^62, cursor and window at the ends of the range, 256 Alt+Enter a turn, cut off",
            demoReader, demo, b.Scratch, TExpect::Acceptance);
    }
    // Cut off in its last turn (a killed recording): the whole turns play.
    const std::string cut = DemoBytes(SampleDemo(digest, 60));
    Write(demo, TBytes(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(cut.size() - 30)));
    Check("demo: counters leaping by 2^62, cursor and window at the ends of the range, 256 Alt+Enter a turn, cut off",
          demoReader, demo, b.Scratch, TExpect::Acceptance);
    ControllerRecords(b, demoReader, digest, demo);
  }
}
