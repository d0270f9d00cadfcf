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
#include "world/DemoFile.h"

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
  }
}
