// Demos: the file refuses every truncation and damage with a named error, the
// player answers each turn's readings in order, and a session recorded
// through the game's own start-up and frame loop replays in the simulator to
// the same state, with the recorded sensitivity and inversion.
#include "platform/Demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Options.h"
#include "app/Unit1.h"
#include "assets/Startup.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "sim/DemoRun.h"
#include "state/StateTable.h"
#include "support/TempDir.h"

namespace {

const std::string DataDir = VRESK_BIN_DIR;

TDemo SmallDemo() {
  TDemo d;
  d.Header.DataDigest = 0x0123456789abcdefULL;
  d.Header.Seed = 77;
  d.Header.Settings = "sensitivity = 8\n";
  d.TurnStart = {0};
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

TEST(DemoFile, RoundTripsAndRefusesEveryTruncationAndDamage) {
  const std::string bytes = DemoBytes(SmallDemo());
  const TDemo back = ParseDemo(bytes, "t.demo");
  EXPECT_EQ(back.Header.DataDigest, 0x0123456789abcdefULL);
  EXPECT_EQ(back.Header.Seed, 77u);
  EXPECT_EQ(back.Header.Settings, "sensitivity = 8\n");
  EXPECT_EQ(back.TurnStart, SmallDemo().TurnStart);
  EXPECT_EQ(DemoBytes(back), bytes);

  for (size_t n = 0; n < bytes.size(); ++n) {
    try {
      ParseDemo(bytes.substr(0, n), "t.demo");
      ADD_FAILURE() << "a prefix of " << n << " bytes was accepted";
    } catch (const TDemoError& e) {
      const std::string what = e.what();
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
    bad[i] = static_cast<char>(bad[i] ^ 0x21);
    EXPECT_THROW(ParseDemo(bad, "t.demo"), TDemoError) << "byte " << i;
  }
  EXPECT_THROW(ParseDemo(bytes + "x", "t.demo"), TDemoError) << "bytes after the end";
}

TEST(DemoFile, NamesTheFault) {
  std::string bytes = DemoBytes(SmallDemo());
  struct {
    std::string Bytes;
    const char* Error;
  } cases[] = {
      {"PNG\r\n", "t.demo: not a demo"},
      {bytes.substr(0, 8) + std::string("\x02\0\0\0", 4) + bytes.substr(12), "demo format version 2"},
      {bytes.substr(0, 24) + std::string("\xff\xff\0\0", 4) + bytes.substr(28), "settings of 65535 bytes"},
      {bytes.substr(0, bytes.size() - 1), "truncated demo"},
      {bytes.substr(0, bytes.size() - 4) + "abcd", "checksum mismatch"},
  };
  for (const auto& c : cases) {
    try {
      ParseDemo(c.Bytes, "t.demo");
      ADD_FAILURE() << c.Error;
    } catch (const TDemoError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
    }
  }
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
  EXPECT_EQ(p.TickCount(), 1000u);
  EXPECT_EQ(p.TickCount(), 1000u) << "no more in the turn: the last answer stands";

  p.PumpEvents(false, sink);
  EXPECT_EQ(keys, std::vector<int>{VK_SPACE}) << "only the events before the frame";
  EXPECT_EQ(p.TickCount(), 1016u);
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
  p.PumpEvents(true, sink);
  EXPECT_EQ(keys, (std::vector<int>{VK_SPACE, VK_F12})) << "the wait after the frame";

  // The next turn: the tick read by the drawing in the recording (1017) is
  // left unread and dropped.
  p.PumpEvents(false, sink);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(p.TickCount(), 1016u);
  EXPECT_FALSE(p.Finished());
  p.PumpEvents(false, sink);
  EXPECT_TRUE(p.Finished());
  EXPECT_EQ(closes, 2) << "out of turns: the form is asked to close";
}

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
  SetPlatformBackend(std::make_unique<TDemoRecorder>(std::move(owned), path, header));
  auto& recorder = static_cast<TDemoRecorder&>(PlatformBackend());
  GraphicsEnabled = false;
  Application.Initialize();
  Application.ExeName = DataDir + "/vresk";
  SeedRandom(5);
  Application.CreateForm(Form1);
  ApplyViewOptions(options);
  InstallHotKeys();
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
  p.Hold(VK_ESCAPE, true);
  p.QueueKeyDown(VK_ESCAPE);
  Application.ProcessOnce(true);
  EXPECT_TRUE(Application.Terminated());
  std::string error;
  EXPECT_TRUE(recorder.Finish(error)) << error;
  const std::string dump = DumpSimState();
  delete Form1;
  Form1 = nullptr;
  Application.MainForm = nullptr;
  Application.OnIdle = nullptr;
  ApplyViewOptions(TGameOptions());
  ViewFollowsWindow = false;
  return dump + "\n";
}

std::string Replay(const std::string& demo, const TTempDir& tmp, int& status, std::string& err) {
  TSimOptions o;
  o.DataDir = DataDir;
  std::FILE* out = std::fopen(tmp.File("out").c_str(), "w+");
  std::FILE* errFile = std::fopen(tmp.File("err").c_str(), "w+");
  status = RunSimDemo(o, demo, "", out, errFile);
  std::fclose(out);
  std::fclose(errFile);
  std::ifstream a(tmp.File("out")), b(tmp.File("err"));
  std::string text((std::istreambuf_iterator<char>(a)), {});
  err.assign((std::istreambuf_iterator<char>(b)), {});
  delete Form1;
  Form1 = nullptr;
  Application.MainForm = nullptr;
  Application.OnIdle = nullptr;
  ApplyViewOptions(TGameOptions());
  ViewFollowsWindow = false;
  return text;
}

double Field(const std::string& dump, const std::string& name) {
  const size_t at = dump.find("\"" + name + "\":");
  if (at == std::string::npos) return -1e9;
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
    const std::string replayed = Replay(demo, tmp, status, err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_TRUE(replayed == recorded) << "first difference at byte "
                                      << std::mismatch(replayed.begin(), replayed.end(), recorded.begin(),
                                                       recorded.end()).first - replayed.begin()
                                      << " of " << recorded.size();
    // The first frame measures from (0, 0) to the cursor the start-up put in
    // the middle of the screen; three frames then add 20 pixels each way.
    const double sign = c.Invert ? -1 : 1;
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
  d.Header.DataDigest ^= 1;
  {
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
