// Demos and screenshots of the real game: a session driven with xdotool is
// recorded, replayed headless by vresk-sim to the very bytes of the game's
// own state dump, and replayed with drawing to the very pixels of the F12
// screenshot the game took through its SDL window; the same demo plays in
// the window and times itself. A window of its own has the size asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "assets/Picture.h"
#include "platform/Demo.h"
#include "support/Processes.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string GamePath = VRESK_BIN_DIR "/vresk";
const std::string SimPath = VRESK_BIN_DIR "/vresk-sim";


// The environment of one X server, with the settings and screenshots in the
// temporary directory.
std::vector<std::string> GameEnvironment(const TXServer& x, const TTempDir& tmp) {
  std::vector<std::string> env = EnvironmentFor(x.Display);
  env.push_back("XDG_CONFIG_HOME=" + tmp.File("config"));
  env.push_back("XDG_PICTURES_DIR=");
  return env;
}

std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const size_t nl = t.rfind('\n');
  return (nl == std::string::npos ? t : t.substr(nl + 1)) + "\n";
}

TEST(GameDemo, ARecordedSessionReplaysToTheSameStateAndTheSameScreenshot) {
  TXServer x;
  ASSERT_TRUE(x.Ready());
  TTempDir tmp;
  const std::string demo = tmp.File("session.demo");
  const auto env = GameEnvironment(x, tmp);
  {
    TProcess game({GamePath, "--record", demo}, env, tmp.File("out"), tmp.File("err"));
    const std::string id = WaitForWindow(x, game, "Vresk 3");
    ASSERT_FALSE(id.empty()) << ReadText(tmp.File("err"));
    std::this_thread::sleep_for(500ms);
    x.Shell("xdotool mousemove 900 520");
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool keydown w");
    std::this_thread::sleep_for(800ms);
    x.Shell("xdotool keyup w mousemove 1010 560");
    std::this_thread::sleep_for(200ms);
    x.Shell("xdotool click 1");
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool key F12");
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool keydown space");
    std::this_thread::sleep_for(100ms);
    x.Shell("xdotool keyup space keydown a");
    std::this_thread::sleep_for(400ms);
    x.Shell("xdotool keyup a key Escape");
    ASSERT_TRUE(game.WaitFor(10s)) << "still running after Escape";
    ASSERT_EQ(game.ExitStatus(), 0) << ReadText(tmp.File("err"));
  }
  const std::string state = ReadText(demo + ".state");
  ASSERT_GT(state.size(), 100u);
  const std::string shotPath = LastLine(ReadText(tmp.File("out")));
  ASSERT_EQ(shotPath.rfind(tmp.File("config/vresk/vresk-"), 0), 0u) << "F12 prints the path: " << shotPath;

  // Headless: the same bytes as the game's dump.
  {
    TProcess sim({SimPath, "--demo", demo}, env, tmp.File("replay"), tmp.File("replay.err"));
    ASSERT_TRUE(sim.WaitFor(60s));
    ASSERT_EQ(sim.ExitStatus(), 0) << ReadText(tmp.File("replay.err"));
    EXPECT_TRUE(ReadText(tmp.File("replay")) == state) << "the replay's dump differs from the game's";
  }
  // Drawn: the recorded F12 writes the same picture.
  {
    TProcess sim({SimPath, "--render", "--shots", tmp.File("shots"), "--demo", demo}, env, tmp.File("drawn"),
                 tmp.File("drawn.err"));
    ASSERT_TRUE(sim.WaitFor(120s));
    ASSERT_EQ(sim.ExitStatus(), 0) << ReadText(tmp.File("drawn.err"));
    EXPECT_TRUE(LastLine(ReadText(tmp.File("drawn"))) == state) << "drawing changed the replayed state";
    std::string simShot;
    for (const auto& e : fs::directory_iterator(tmp.File("shots"))) simShot = e.path().string();
    ASSERT_FALSE(simShot.empty());
    std::string gameShot = shotPath;
    gameShot.pop_back();
    const TPicture a = ReadPicture(gameShot), b = ReadPicture(simShot);
    ASSERT_EQ(a.Width, 1920u);
    ASSERT_EQ(a.Height, 1080u);
    ASSERT_EQ(b.Width, a.Width);
    ASSERT_EQ(b.Height, a.Height);
    EXPECT_TRUE(a.Pixels == b.Pixels) << "the screenshot differs from the replay's picture of the frame";
  }
  // The digest covers the files the game loads: files beside them (a
  // thumbnail cache, a FIFO) change nothing and are never opened; one of
  // the loaded files changed makes it other data.
  {
    fs::create_directories(tmp.File("pack/data"));
    fs::copy(VRESK_BIN_DIR "/data", tmp.File("pack/data"), fs::copy_options::recursive);
    std::ofstream(tmp.File("pack/data/extra.txt")) << "x";
    std::ofstream(tmp.File("pack/data/Textures/Thumbs.db"));
    ASSERT_EQ(::mkfifo(tmp.File("pack/data/Textures/pipe").c_str(), 0600), 0);
    TProcess same({SimPath, "--data", tmp.File("pack"), "--demo", demo}, env, tmp.File("same"), tmp.File("same.err"));
    ASSERT_TRUE(same.WaitFor(60s));
    EXPECT_EQ(same.ExitStatus(), 0) << ReadText(tmp.File("same.err"));
    EXPECT_TRUE(ReadText(tmp.File("same")) == state);
    std::ofstream(tmp.File("pack/data/Maps/E1M1"), std::ios::app) << "x";
    TProcess sim({SimPath, "--data", tmp.File("pack"), "--demo", demo}, env, "/dev/null", tmp.File("other.err"));
    ASSERT_TRUE(sim.WaitFor(30s));
    EXPECT_EQ(sim.ExitStatus(), 1);
    EXPECT_NE(ReadText(tmp.File("other.err")).find("recorded on other data"), std::string::npos);
  }
  // In the window: played at its own pace to its end, and timed.
  {
    const auto start = Clock::now();
    TProcess play({GamePath, "--playdemo", demo}, env, tmp.File("play"), tmp.File("play.err"));
    ASSERT_TRUE(play.WaitFor(30s)) << "the playback did not end by itself";
    EXPECT_EQ(play.ExitStatus(), 0) << ReadText(tmp.File("play.err"));
    EXPECT_GT(Clock::now() - start, 2500ms) << "played at the recorded pace";
    TProcess stopped({GamePath, "--playdemo", demo}, env, tmp.File("stopped"), tmp.File("stopped.err"));
    const std::string id = WaitForWindow(x, stopped, "Vresk 3");
    ASSERT_FALSE(id.empty()) << ReadText(tmp.File("stopped.err"));
    x.Shell("xdotool key Escape");
    ASSERT_TRUE(stopped.WaitFor(5s)) << "Escape did not stop the playback";
    EXPECT_EQ(stopped.ExitStatus(), 0);
    EXPECT_EQ(ReadText(tmp.File("stopped")).rfind("demo stopped at turn ", 0), 0u) << ReadText(tmp.File("stopped"));
    TProcess time({GamePath, "--timedemo", demo}, env, tmp.File("time"), tmp.File("time.err"));
    ASSERT_TRUE(time.WaitFor(30s));
    EXPECT_EQ(time.ExitStatus(), 0) << ReadText(tmp.File("time.err"));
    EXPECT_NE(ReadText(tmp.File("time")).find(" frames, "), std::string::npos) << ReadText(tmp.File("time"));
    EXPECT_NE(ReadText(tmp.File("time")).find(" frames per second"), std::string::npos);
  }
}

TEST(GameOptions, AWindowOfItsOwnHasTheSizeAskedForAndTheViewFollows) {
  TXServer x;
  ASSERT_TRUE(x.Ready());
  TTempDir tmp;
  const auto env = GameEnvironment(x, tmp);
  TProcess game({GamePath, "--window", "800x600", "--show-fps"}, env, tmp.File("out"), tmp.File("err"));
  const std::string id = WaitForWindow(x, game, "Vresk 3");
  ASSERT_FALSE(id.empty()) << ReadText(tmp.File("err"));
  std::this_thread::sleep_for(1500ms);
  const std::string geometry = x.Shell("xdotool getwindowgeometry " + id);
  EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
  x.Shell("xdotool key F12");
  std::this_thread::sleep_for(500ms);
  x.Shell("xdotool key Escape");
  ASSERT_TRUE(game.WaitFor(10s));
  EXPECT_EQ(game.ExitStatus(), 0) << ReadText(tmp.File("err"));
  std::string shot = LastLine(ReadText(tmp.File("out")));
  shot.pop_back();
  const TPicture p = ReadPicture(shot);
  EXPECT_EQ(p.Width, 800u);
  EXPECT_EQ(p.Height, 600u);
  // The frame counter stands in the top-right corner in yellow.
  int yellow = 0;
  for (uint32_t y = p.Height - 40; y < p.Height; ++y) // rows bottom first
    for (uint32_t xx = 600; xx < 800; ++xx) {
      const uint8_t* c = &p.Pixels[(y * p.Width + xx) * 4];
      yellow += c[0] > 200 && c[1] > 200 && c[2] < 60;
    }
  EXPECT_GT(yellow, 20) << "no frame counter in the corner";

  struct {
    std::vector<std::string> Args;
    int Status;
    const char* Message;
  } bad[] = {
      {{GamePath, "--window", "800"}, 2,
       "vresk: --window: bad value '800' for window (WxH, at least 320x240, e.g. 1280x720)\n"},
      {{GamePath, "--display", "3"}, 2,
       "vresk: --display 3: there is no such display (this desktop has 1 display, number 0)\n"},
      {{GamePath, "--playdemo", tmp.File("none.demo")}, 1, "none.demo: no such demo file\n"},
  };
  for (const auto& c : bad) {
    TProcess p(c.Args, env, "/dev/null", tmp.File("bad.err"));
    ASSERT_TRUE(p.WaitFor(10s)) << c.Message;
    EXPECT_EQ(p.ExitStatus(), c.Status) << c.Message;
    const std::string err = ReadText(tmp.File("bad.err"));
    EXPECT_NE(err.find(c.Message), std::string::npos) << err;
  }
}

TEST(GameOptions, AltEnterSwitchesTheWindowModeAndMaxFpsCapsTheFrames) {
  TXServer x;
  ASSERT_TRUE(x.Ready());
  TTempDir tmp;
  const auto env = GameEnvironment(x, tmp);
  const std::string demo = tmp.File("capped.demo");
  const auto started = std::chrono::steady_clock::now();
  TProcess game({GamePath, "--max-fps", "20", "--record", demo}, env, tmp.File("out"), tmp.File("err"));
  const std::string id = WaitForWindow(x, game, "Vresk 3");
  ASSERT_FALSE(id.empty()) << ReadText(tmp.File("err"));
  auto geometry = [&] { return x.Shell("xdotool getwindowgeometry " + id); };
  // The switch takes a few frames; on a busy machine (or under the
  // sanitizers) a frame can take long: wait for it rather than a fixed time.
  auto becomes = [&](const std::string& size) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      if (geometry().find("Geometry: " + size) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  EXPECT_TRUE(becomes("1920x1080")) << geometry();
  x.Shell("xdotool key alt+Return");
  EXPECT_TRUE(becomes("1280x720")) << geometry();
  x.Shell("xdotool key alt+Return");
  EXPECT_TRUE(becomes("1920x1080")) << geometry();
  std::this_thread::sleep_for(1000ms);
  x.Shell("xdotool key Escape");
  ASSERT_TRUE(game.WaitFor(10s));
  EXPECT_EQ(game.ExitStatus(), 0) << ReadText(tmp.File("err"));
  // At least a second of play, at most 20 frames a second (plus the turns
  // in which the window was switched).
  const TDemo d = ReadDemo(demo);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GT(d.TurnStart.size(), 10u);
  EXPECT_LT(static_cast<double>(d.TurnStart.size()), 20 * seconds + 10);
}

} // namespace
