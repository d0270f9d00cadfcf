// Demos: the file refuses every truncation and damage with a named error, the
// player answers each turn's readings in order, and a session recorded
// through the game's own start-up and frame loop replays in the simulator to
// the same state, with the recorded sensitivity and inversion.
#include "world/DemoFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/HotKeys.h"
#include "app/Options.h"
#include "app/ShellState.h"
#include "app/Unit1.h"
#include "app/WindowPlacement.h"
#include "assets/DataDigest.h"
#include "assets/Startup.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "sim/DemoRun.h"
#include "state/StateTable.h"
#include "support/CloseForm.h"
#include "support/TempDir.h"

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace {

// Recording and replay both take their data from this one directory. The recorder writes its
// digest into the header, so a replay from another data set would be refused, as the last test
// here shows.
const std::string DataDir = VRESK_BIN_DIR;

// TurnStart holds the index of each turn's first record, here {0, 2, 14}: turn 0 is the start-up
// with two readings, turn 1 holds twelve records, turn 2 just the close request. The index is
// pushed before the records of its turn. Tests below count on these positions, so a record added
// here shifts their numbers.
TDemo SmallDemo() {
  TDemo d;
  d.Header.DataDigest = 0x0123456789abcdefULL;
  d.Header.Seed = 77;
  d.Header.Settings = "sensitivity = 8\n";
  d.TurnStart = {0};
  // The second field tells the two event pumps of a turn apart: 0 for what came before the frame,
  // 1 for what came in the wait after it, as the F12 press below has.
  d.Records.push_back({TDemoTag::Screen, 0, 0, 0, 1920, 1080});
  d.Records.push_back({TDemoTag::Tick, 0, 0, 1000});
  d.TurnStart.push_back(d.Records.size());
  d.Records.push_back({TDemoTag::KeyDown, 0, VK_SPACE});
  d.Records.push_back({TDemoTag::Tick, 0, 0, 1016});
  d.Records.push_back({TDemoTag::Tick, 0, 0, 1017});
  d.Records.push_back({TDemoTag::Key, 0, VK_W, 1});
  d.Records.push_back({TDemoTag::Key, 0, VK_A, 0});
  d.Records.push_back({TDemoTag::Counter, 0, 0, -5});
  d.Records.push_back({TDemoTag::Frequency, 0, 0, 10000000});
  d.Records.push_back({TDemoTag::Cursor, 0, 0, 0, -3, 40});
  d.Records.push_back({TDemoTag::Active, 0, 0, 1});
  d.Records.push_back({TDemoTag::Minimised, 0, 0, 0});
  d.Records.push_back({TDemoTag::Window, 0, 0, 0, 10, 20, 800, 600});
  d.Records.push_back({TDemoTag::KeyDown, 1, VK_F12});
  d.TurnStart.push_back(d.Records.size());
  d.Records.push_back({TDemoTag::Close, 0});
  return d;
}

// The demo's first `turns` turns, as whole as the recorder writes them.
TDemo FirstTurns(TDemo d, size_t turns) {
  // The start of turn number `turns` is the end of the ones kept, so the records are cut before
  // the index that gives the length. For SmallDemo one turn leaves 2 records and TurnStart {0}.
  // Asking for as many turns as there are, or more, returns the demo unchanged.
  if (turns < d.TurnStart.size()) {
    d.Records.resize(d.TurnStart[turns]);
    d.TurnStart.resize(turns);
  }
  return d;
}

TEST(DemoFile, RoundTripsAndRefusesEveryDamageAndPlaysTheWholeTurnsOfACutOne) {
  const std::string bytes = DemoBytes(SmallDemo());
  const TDemo back = ParseDemo(bytes, "t.demo");
  EXPECT_EQ(back.Header.DataDigest, 0x0123456789abcdefULL);
  EXPECT_EQ(back.Header.Seed, 77u);
  EXPECT_EQ(back.Header.Settings, "sensitivity = 8\n");
  EXPECT_EQ(back.TurnStart, SmallDemo().TurnStart);
  EXPECT_FALSE(back.Cut);
  // Writing the parsed demo again must give the same bytes, which also covers the record fields
  // that are not compared one by one above.
  EXPECT_EQ(DemoBytes(back), bytes);

  // Where each turn's opening record lies: a prefix that holds it holds the
  // turns before it whole.
  std::vector<size_t> opening;
  // A demo of the first t turns has the same bytes as the full one up to where turn t opens, then
  // its own ending. Taking the 9 bytes of that ending off the size gives the offset of turn t's
  // opening record. Turn 0 needs no entry, as no turn comes before it.
  for (size_t t = 1; t < SmallDemo().TurnStart.size(); ++t)
    opening.push_back(DemoBytes(FirstTurns(SmallDemo(), t)).size() - 9);
  for (size_t n = 0; n < bytes.size(); ++n) {
    // A turn counts as whole once the opening record of the next has begun, and one byte of it is
    // enough. For SmallDemo the count runs 0, 1, 2 as the prefix grows. The last turn is never
    // counted, since without an end record nothing shows that it is complete.
    const size_t whole = static_cast<size_t>(std::count_if(opening.begin(), opening.end(), [&](size_t at) { return at < n; }));
    try {
      const TDemo cut = ParseDemo(bytes.substr(0, n), "t.demo");
      ASSERT_GE(whole, 1u) << "a prefix of " << n << " bytes without a whole turn was accepted";
      EXPECT_TRUE(cut.Cut);
      EXPECT_EQ(DemoBytes(cut), DemoBytes(FirstTurns(SmallDemo(), whole))) << n;
      EXPECT_EQ(cut.Warning, "t.demo: the recording was cut off (the demo has no end record); it plays up to its "
                             "last whole turn, turn " + std::to_string(whole - 1));
    } catch (const TDemoError& e) {
      const std::string what = e.what();
      // An error is right just for prefixes that end before turn 1 opens. From there on the parser
      // has to return the whole turns with Cut and Warning set instead of throwing.
      EXPECT_EQ(whole, 0u) << n << ": " << what;
      EXPECT_EQ(what.rfind("t.demo: ", 0), 0u) << what;
      EXPECT_TRUE(what.find("truncated") != std::string::npos || what.find("not a demo") != std::string::npos ||
                  what.find("damaged") != std::string::npos)
          << n << ": " << what;
    }
  }
  // Any one byte changed anywhere: refused (a wrong signature, version,
  // record, count or checksum).
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string bad = bytes;
    // The mask is not zero, so the byte differs from the original whatever its value, and no round
    // of the loop tests an undamaged demo.
    bad[i] = static_cast<char>(bad[i] ^ 0x21);
    EXPECT_THROW(ParseDemo(bad, "t.demo"), TDemoError) << "byte " << i;
  }
  EXPECT_THROW(ParseDemo(bytes + "x", "t.demo"), TDemoError) << "bytes after the end";
}

TEST(DemoFile, NamesTheFault) {
  std::string bytes = DemoBytes(SmallDemo());
  // Builds a well-formed demo with `count` copies of a record at the front of turn 1. The starts
  // of later turns move by the same count, so the copies belong to turn 1 and turn 2 still begins
  // at its close request. With 254 copies TurnStart becomes {0, 2, 268}. The checksum is made
  // afresh, so the parser gets as far as the bad value itself.
  auto with = [](TDemoRecord r, size_t count = 1) {
    TDemo d = SmallDemo();
    d.Records.insert(d.Records.begin() + static_cast<std::ptrdiff_t>(d.TurnStart[1]), count, r);
    for (size_t t = 2; t < d.TurnStart.size(); ++t) d.TurnStart[t] += count;
    return DemoBytes(d);
  };
  // The byte cases overwrite fields in place: the version at byte 8 and the settings length at
  // byte 24, lowest byte first, so ff ff 00 00 reads as 65535. The explicit length 4 is needed
  // because a plain literal would end at its first zero byte. The checksum takes the last four
  // bytes.
  struct {
    std::string Bytes;
    const char* Error;
  } cases[] = {
      {"PNG\r\n", "t.demo: not a demo"},
      {bytes.substr(0, 8) + std::string("\x02\0\0\0", 4) + bytes.substr(12), "demo format version 2"},
      {bytes.substr(0, 24) + std::string("\xff\xff\0\0", 4) + bytes.substr(28), "settings of 65535 bytes"},
      {bytes.substr(0, 30), "truncated demo"},
      {bytes.substr(0, bytes.size() - 4) + "abcd", "checksum mismatch"},
      // Sizes no window of the game can have, and more events in one turn
      // than anybody types.
      {with({TDemoTag::Screen, 0, 0, 0, 32767, 32767}), "screen size 32767 x 32767 at byte"},
      {with({TDemoTag::Screen, 0, 0, 0, 1920, -1}), "screen size 1920 x -1"},
      {with({TDemoTag::Window, 0, 0, 0, INT32_MIN, 0, 16385, 600}), "window size 16385 x 600"},
      {with({TDemoTag::KeyDown, 0, VK_RETURN}, MaxEventsPerTurn), "more than 256 key and close events in turn 1"},
  };
  for (const auto& c : cases) {
    try {
      ParseDemo(c.Bytes, "t.demo");
      ADD_FAILURE() << c.Error;
    } catch (const TDemoError& e) {
      // A substring is enough, since the full message may also carry the file name or a byte
      // position.
      EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
    }
  }
  // At the limits: accepted.
  EXPECT_NO_THROW(ParseDemo(with({TDemoTag::Screen, 0, 0, 0, MaxWindowSide, 0}), "t.demo"));
  // Turn 1 holds two events of its own.
  EXPECT_NO_THROW(ParseDemo(with({TDemoTag::KeyDown, 0, VK_RETURN}, MaxEventsPerTurn - 2), "t.demo"));
  EXPECT_THROW(ReadDemo("/nonexistent.demo"), TDemoError);
}

TEST(DemoPlayer, AnswersEachTurnInOrderAndHoldsTheLastAnswer) {
  TDemoPlayer p(std::make_unique<TScriptedPlatform>(), SmallDemo());
  std::vector<int> keys;
  int closes = 0;
  TWindowEvents sink;
  sink.KeyDown = [&](int vk) { keys.push_back(vk); };
  sink.CloseRequested = [&] { ++closes; };

  EXPECT_EQ(p.ScreenSize().X, 1920); // start-up, turn 0
  // Turn 0 is current from construction, so start-up readings are answered before the first
  // PumpEvents.
  EXPECT_EQ(p.TickCount(), 1000u);
  EXPECT_EQ(p.TickCount(), 1000u) << "no more in the turn: the last answer stands";

  // A pump with false moves on to the next turn and delivers the events marked 0. F12, marked 1,
  // has to wait for the pump with true.
  p.PumpEvents(false, sink);
  EXPECT_EQ(keys, std::vector<int>{VK_SPACE}) << "only the events before the frame";
  EXPECT_EQ(p.TickCount(), 1016u);
  // The tick 1017 lies before this key record in the turn and is still unread. It does not hold up
  // the answer, because a reading takes the next record of its own kind.
  EXPECT_TRUE(p.KeyHeld(VK_W));
  EXPECT_FALSE(p.KeyHeld(VK_A));
  EXPECT_TRUE(p.KeyHeld(VK_W)) << "a key keeps its last state";
  EXPECT_FALSE(p.KeyHeld(VK_D)) << "a key never read was up";
  EXPECT_EQ(p.Counter(), -5);
  EXPECT_EQ(p.CounterFrequency(), 10000000);
  EXPECT_EQ(p.CursorPos().X, -3);
  EXPECT_TRUE(p.WindowActive());
  EXPECT_FALSE(p.WindowMinimised());
  EXPECT_EQ(p.WindowBounds().Width, 800);
  // The pump with true stays in the same turn, so turn 1's readings remain current after it.
  p.PumpEvents(true, sink);
  EXPECT_EQ(keys, (std::vector<int>{VK_SPACE, VK_F12})) << "the wait after the frame";

  // The next turn: the tick read by the drawing in the recording (1017) is
  // left unread and dropped.
  p.PumpEvents(false, sink);
  EXPECT_EQ(closes, 1);
  // Turn 2 recorded no tick, so the answer is the last one given, 1016, and not the 1017 that was
  // skipped.
  EXPECT_EQ(p.TickCount(), 1016u);
  EXPECT_FALSE(p.Finished());
  // The demo has three turns, 0 to 2. This pump asks for a fourth, and the player makes up a close
  // request so that a game loop driven by it comes to an end.
  p.PumpEvents(false, sink);
  EXPECT_TRUE(p.Finished());
  EXPECT_EQ(closes, 2) << "out of turns: the form is asked to close";
}

// Counts what reaches the real window under the player.
struct TWindowCalls : TForwardingBackend {
  // Scripted() may cast without a check because this constructor is what puts a TScriptedPlatform
  // into Inner. Both overrides pass the call on after counting it, so the scripted window still
  // shows the final placement.
  TWindowCalls() : TForwardingBackend(std::make_unique<TScriptedPlatform>()) {}
  TScriptedPlatform& Scripted() { return static_cast<TScriptedPlatform&>(*Inner); }
  void SetWindowBounds(const TRect& b) override {
    ++Moves;
    Inner->SetWindowBounds(b);
  }
  void SetWindowBordered(bool b) override {
    ++Borders;
    Inner->SetWindowBordered(b);
  }
  int Moves = 0, Borders = 0;
};

TEST(DemoPlayer, PlacesTheRealWindowOnTheRealDisplayOncePerTurn) {
  auto owned = std::make_unique<TWindowCalls>();
  // The player takes ownership below. This reference stays valid for as long as the player lives.
  TWindowCalls& real = *owned;
  real.Scripted().Screen = {1280, 720};
  TDemo d = SmallDemo();
  // The recorded screen is far larger than the real one of 1280 x 720. The game has to see the
  // first, while the real window has to fit the second.
  d.Records[0] = {TDemoTag::Screen, 0, 0, 0, MaxWindowSide, MaxWindowSide};
  TDemoPlayer p(std::move(owned), d);
  EXPECT_EQ(p.ScreenSize().X, MaxWindowSide) << "the game reads what was recorded";

  struct {
    // The size is limited first, to between 1 and the real screen, then the position to what that
    // size leaves free. For {1000, 500, 800, 600} the largest left is 1280 - 800 = 480 and the
    // largest top 720 - 600 = 120. The extreme coordinates end at 0 and 120 without overflowing.
    TRect Asked, Placed;
  } cases[] = {
      {{263, 107, 320, 240}, {263, 107, 320, 240}},
      {{0, 0, MaxWindowSide, MaxWindowSide}, {0, 0, 1280, 720}},
      {{INT32_MIN, INT32_MAX, 800, 600}, {0, 120, 800, 600}},
      {{1000, 500, 800, 600}, {480, 120, 800, 600}},
      {{5, 5, -7, 0}, {5, 5, 1, 1}},
  };
  std::string error;
  ASSERT_TRUE(p.CreateMainWindow({"t", cases[1].Asked, true}, error)) << error;
  EXPECT_EQ(real.Scripted().Window.Width, 1280);
  EXPECT_EQ(real.Scripted().Window.Height, 720);
  for (const auto& c : cases) {
    // Outside an event pump a request reaches the real window at once, so each case can be checked
    // right after the call.
    p.SetWindowBounds(c.Asked);
    const TRect& w = real.Scripted().Window;
    EXPECT_EQ((std::array<int32_t, 4>{w.Left, w.Top, w.Width, w.Height}),
              (std::array<int32_t, 4>{c.Placed.Left, c.Placed.Top, c.Placed.Width, c.Placed.Height}));
  }
  // The events of a turn may switch the window many times: it moves once.
  real.Moves = real.Borders = 0;
  TWindowEvents sink;
  // Turn 1 has one key event before the frame, the space bar, so this handler runs once and makes
  // 100 requests of each kind. The widths go from 100 to 199, and the last must be the one applied
  // when the pump ends.
  sink.KeyDown = [&](int) {
    for (int i = 0; i < 100; ++i) {
      p.SetWindowBordered(i % 2 == 0);
      p.SetWindowBounds({0, 0, 100 + i, 100});
    }
  };
  p.PumpEvents(false, sink);
  EXPECT_EQ(real.Moves, 1);
  EXPECT_EQ(real.Borders, 1);
  EXPECT_EQ(real.Scripted().Window.Width, 199) << "the last one asked for";
}

TEST(DemoRecorder, DropsEventsBeyondTheBoundOfATurnAndTheDemoPlays) {
  TTempDir tmp;
  auto owned = std::make_unique<TScriptedPlatform>();
  TScriptedPlatform& p = *owned;
  TDemoRecorder r(std::move(owned), std::make_unique<TDemoFileWriter>(tmp.File("k.demo"), TDemoHeader()));
  for (size_t i = 0; i < MaxEventsPerTurn + 50; ++i) p.QueueKeyDown(VK_RETURN);
  size_t delivered = 0;
  TWindowEvents sink;
  sink.KeyDown = [&](int) { ++delivered; };
  r.PumpEvents(false, sink);
  EXPECT_EQ(delivered, MaxEventsPerTurn);
  // If the 50 surplus presses had been kept for later, this pump would deliver 60. Ten shows that
  // they were dropped.
  for (size_t i = 0; i < 10; ++i) p.QueueKeyDown(VK_RETURN);
  r.PumpEvents(false, sink);
  EXPECT_EQ(delivered, MaxEventsPerTurn + 10) << "a new turn, a new count";
  std::string error;
  ASSERT_TRUE(r.Finish(error)) << error;
  const TDemo d = ReadDemo(tmp.File("k.demo"));
  // No reading was taken in either turn, so the file holds the delivered key events and nothing
  // else. The dropped ones must not be in it, or the parser would refuse the turn for exceeding
  // its bound.
  EXPECT_EQ(d.Records.size(), MaxEventsPerTurn + 10);
}

// A sink that is full after a few records, as a demo of 64 MB is.
struct TSmallSink : TDemoSink {
  size_t Taken = 0, Room = 0;
  std::string None;
  // The comparison adds 1 while there is room and 0 afterwards, so Taken stops at Room. Full()
  // tests for equality and depends on that.
  void Put(const TDemoRecord&) override { Taken += Taken < Room; }
  bool Finish(std::string&) override { return true; }
  bool Full() const override { return Taken == Room; }
  const std::string& WriteError() const override { return None; }
};

TEST(DemoRecorder, AFullDemoStillDeliversEveryTurnsEvents) {
  auto owned = std::make_unique<TScriptedPlatform>();
  TScriptedPlatform& p = *owned;
  auto sink = std::make_unique<TSmallSink>();
  // The first turn's 256 events already overfill the five places, so the three turns after it run
  // with a full sink.
  sink->Room = 5;
  TDemoRecorder r(std::move(owned), std::move(sink));
  size_t delivered = 0;
  TWindowEvents events;
  events.KeyDown = [&](int) { ++delivered; };
  for (int turn = 0; turn < 4; ++turn) {
    for (size_t i = 0; i < MaxEventsPerTurn; ++i) p.QueueKeyDown(VK_ESCAPE);
    r.PumpEvents(false, events);
  }
  EXPECT_TRUE(r.Truncated());
  EXPECT_EQ(delivered, 4 * MaxEventsPerTurn) << "the bound counts per turn, full or not";
}

TEST(DemoFile, ReadingNamesWhatTheFileIs) {
  TTempDir tmp;
  std::filesystem::create_directory(tmp.File("folder.demo"));
  std::ofstream(tmp.File("large.demo"), std::ios::binary) << "VRESKDEM";
  // 64 MiB is 67108864 bytes, and one more is the smallest size refused.
  std::filesystem::resize_file(tmp.File("large.demo"), (64u << 20) + 1);
  const struct {
    std::string Name, Error;
  } cases[] = {
      {"none.demo", ": no such demo file"},
      {"folder.demo", ": not a demo file: it is a directory"},
      {"large.demo", ": demo too large (67108865 bytes; at most 67108864)"},
  };
  for (const auto& c : cases) {
    try {
      ReadDemo(tmp.File(c.Name));
      ADD_FAILURE() << c.Name;
    } catch (const TDemoError& e) {
      EXPECT_EQ(e.what(), tmp.File(c.Name) + c.Error);
    }
  }
}

#ifdef __linux__
TEST(DemoRecorder, TheFirstWriteErrorIsReportedAtOnce) {
  // A file size limit of 16 bytes, its signal ignored: the header goes into
  // the buffer and the first flush, at the start of the first turn, fails.
  TTempDir tmp;
  const std::string path = tmp.File("limited.demo");
  TDemoRecorder r(std::make_unique<TScriptedPlatform>(), std::make_unique<TDemoFileWriter>(path, TDemoHeader()));
  std::vector<std::string> reports;
  r.OnWriteError = [&](const std::string& e) { reports.push_back(e); };
  // This reading belongs to turn 0 and is taken before the limit is set, so no error can be due
  // yet.
  r.TickCount();
  EXPECT_TRUE(reports.empty());
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
  // recorder can report.
  const auto disposition = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  // Just the soft limit is lowered. The hard limit stays as it was, which lets the process raise
  // the soft one again below.
  limited.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  for (int turn = 0; turn < 3; ++turn) {
    r.PumpEvents(false, {});
    r.TickCount();
    EXPECT_EQ(reports.size(), 1u) << "at the first turn, and only once";
  }
  std::string error;
  // The result is kept and checked later: the limit holds for the whole process and must be lifted
  // before an ASSERT can leave the test.
  const bool finished = r.Finish(error);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, disposition);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], path + ": writing the demo failed: File too large; the recording is lost");
  EXPECT_FALSE(finished);
  // Finish has to return the error already reported, not a later one that followed from it.
  EXPECT_EQ(error, reports[0]);
}
#endif

// A session through the game's own start-up and loop on the scripted
// backend, recorded: the cursor moves 20 pixels right and 20 down between
// the first four frames (staying inside the re-centring band), W is held for a while, Escape ends it. Returns the game's state
// dump at the end.
std::string RecordSession(const std::string& path, const TGameOptions& options) {
  ResetGameState();
  auto owned = std::make_unique<TScriptedPlatform>();
  TScriptedPlatform& p = *owned;
  TDemoHeader header;
  header.DataDigest = DataPackDigest(DataDir);
  header.Seed = 5;
  header.Settings = DemoSettingsText(options);
  // The recorder must be in place before Application.Initialize, so that the start-up's readings
  // go into turn 0. The options are in the header by now, since the replay has no other way to
  // learn them.
  SetPlatformBackend(
      std::make_unique<TDemoRecorder>(std::move(owned), std::make_unique<TDemoFileWriter>(path, header)));
  auto& recorder = static_cast<TDemoRecorder&>(PlatformBackend());
  GraphicsEnabled = false;
  Application.Initialize();
  Application.ExeName = DataDir + "/vresk";
  // The same seed as in the header. A difference would let the replay draw other random numbers
  // than the session did.
  SeedRandom(5);
  Application.CreateForm(Form1);
  ApplyViewOptions(options);
  InstallHotKeys();
  // Each round is one turn of 16667 microseconds. W is down for frames 10 to 29, and the cursor
  // moves in frames 1 to 3. Input is changed before ProcessOnce, so the frame of the same round
  // sees it.
  for (int frame = 0; frame < 40; ++frame) {
    if (frame == 10) {
      p.Hold(VK_W, true);
      p.QueueKeyDown(VK_W);
    }
    if (frame == 30) p.Hold(VK_W, false);
    if (frame > 0 && frame < 4) {
      p.Cursor.X += 20;
      p.Cursor.Y += 20;
    }
    p.AdvanceMicroseconds(16667);
    Application.ProcessOnce(true);
  }
  // Escape is both held and queued, so it is seen by a key-state reading as well as by the
  // key-down handler.
  p.Hold(VK_ESCAPE, true);
  p.QueueKeyDown(VK_ESCAPE);
  Application.ProcessOnce(true);
  EXPECT_TRUE(Application.Terminated());
  std::string error;
  EXPECT_TRUE(recorder.Finish(error)) << error;
  // The dump is taken while the session's state still stands, before the form is closed. The line
  // break added on return matches the one that ends the simulator's output.
  const std::string dump = DumpSimState();
  CloseMainForm();
  return dump + "\n";
}

std::string Replay(const std::string& demo, const TTempDir& tmp, int& status, std::string& err) {
  TSimOptions o;
  o.DataDir = DataDir;
  std::FILE* out = std::fopen(tmp.File("out").c_str(), "w+");
  std::FILE* errFile = std::fopen(tmp.File("err").c_str(), "w+");
  status = RunSimDemo(o, demo, "", out, errFile);
  // Closing flushes both files, so the streams below read the complete text.
  std::fclose(out);
  std::fclose(errFile);
  std::ifstream a(tmp.File("out")), b(tmp.File("err"));
  std::string text((std::istreambuf_iterator<char>(a)), {});
  err.assign((std::istreambuf_iterator<char>(b)), {});
  CloseMainForm();
  return text;
}

double Field(const std::string& dump, const std::string& name) {
  const size_t at = dump.find("\"" + name + "\":");
  if (at == std::string::npos) return -1e9;
  // The 3 skips the two quotes and the colon around the name. stod then stops at the first
  // character that is not part of the number.
  return std::stod(dump.substr(at + name.size() + 3));
}

TEST(DemoReplay, ReplaysToTheRecordedStateWithItsSensitivityAndInversion) {
  TTempDir tmp;
  struct {
    double Sensitivity;
    bool Invert;
    bool Windowed;
  } cases[] = {{8, false, false}, {4, false, false}, {8, true, false}, {2.5, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sensitivity);
    SCOPED_TRACE(c.Invert);
    TGameOptions o;
    o.Sensitivity = c.Sensitivity;
    o.InvertMouse = c.Invert;
    o.Windowed = c.Windowed;
    o.WindowWidth = 800;
    o.WindowHeight = 600;
    const std::string demo = tmp.File("s.demo");
    const std::string recorded = RecordSession(demo, o);
    int status = -1;
    std::string err;
    // Replay is given no options. Equal dumps therefore show that sensitivity, inversion and
    // window mode came from the demo's header.
    const std::string replayed = Replay(demo, tmp, status, err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_TRUE(replayed == recorded) << "first difference at byte "
                                      << std::mismatch(replayed.begin(), replayed.end(), recorded.begin(),
                                                       recorded.end()).first - replayed.begin()
                                      << " of " << recorded.size();
    // The first frame measures from (0, 0) to the cursor the start-up put in
    // the middle of the screen; three frames then add 20 pixels each way.
    const double sign = c.Invert ? -1 : 1;
    // With sensitivity 8 the yaw starts at 960 / 8 = 120 and the pitch at 540 / 8 = 67.5. Three
    // steps of 2.5 make 127.5 and 75. With 4 the pitch would be 135 and is held at 80, while the
    // yaw has no bound and reaches 255. The windowed case uses the same middle, that of the screen
    // and not of the 800 x 600 window.
    double expectedYaw = 960 / c.Sensitivity, pitch = std::clamp(sign * 540 / c.Sensitivity, -80.0, 80.0);
    for (int i = 0; i < 3; ++i) {
      expectedYaw += 20 / c.Sensitivity;
      pitch = std::clamp(pitch + sign * 20 / c.Sensitivity, -80.0, 80.0);
    }
    EXPECT_EQ(Field(replayed, "MouseYaw"), expectedYaw);
    EXPECT_EQ(Field(replayed, "MousePitch"), pitch);
    EXPECT_NE(Field(replayed, "PlayerX"), 0) << "W walked the player";
  }
}

TEST(DemoReplay, ADemoOfOtherDataIsRefused) {
  TTempDir tmp;
  const std::string demo = tmp.File("o.demo");
  RecordSession(demo, TGameOptions());
  TDemo d = ReadDemo(demo);
  // One flipped bit makes the digest that of other data. DemoBytes writes a matching checksum, so
  // the file is sound and the refusal comes from the digest alone.
  d.Header.DataDigest ^= 1;
  {
    // The inner block closes the stream, and so flushes the file, before the replay opens it.
    std::ofstream out(demo, std::ios::binary);
    out << DemoBytes(d);
  }
  int status = -1;
  std::string err;
  Replay(demo, tmp, status, err);
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find(demo + ": recorded on other data"), std::string::npos) << err;
}

} // namespace
