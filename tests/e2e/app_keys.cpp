// The built game with its keys bound elsewhere, driven with xdotool through
// its SDL window: the bound keys walk, pause and jump, the old ones do not,
// and the demo holds the actions, so that the simulator, which has the
// default keys, replays it to the game's own state dump. Two actions on one
// key stop the game with a named error.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/Processes.h"
#include "support/TempDir.h"
#include "world/DemoFile.h"

namespace {

using namespace std::chrono_literals;

const std::string GamePath = VRESK_BIN_DIR "/vresk";
const std::string SimPath = VRESK_BIN_DIR "/vresk-sim";

TEST(GameKeys, ReboundKeysActAndTheDemoOfThemReplaysWithTheDefaultKeys) {
  TXServer x;
  ASSERT_TRUE(x.Ready());
  TTempDir tmp;
  const std::string demo = tmp.File("keys.demo");
  std::vector<std::string> env = EnvironmentFor(x.Display);
  env.push_back("XDG_CONFIG_HOME=" + tmp.File("config"));
  {
    TProcess game({GamePath, "--record", demo, "--bind-forward", "Up", "--bind-pause", "F3", "--bind-jump", "mouse3"},
                  env, tmp.File("out"), tmp.File("err"));
    const std::string id = WaitForWindow(x, game, "Vresk 3");
    ASSERT_FALSE(id.empty()) << ReadText(tmp.File("err"));
    std::this_thread::sleep_for(500ms);
    x.Shell("xdotool mousemove 960 540");
    std::this_thread::sleep_for(200ms);
    x.Shell("xdotool keydown Up");
    std::this_thread::sleep_for(600ms);
    x.Shell("xdotool keyup Up keydown w");
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool keyup w key F3");
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool key p");
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool key F3");
    std::this_thread::sleep_for(200ms);
    x.Shell("xdotool click 2");
    std::this_thread::sleep_for(500ms);
    x.Shell("xdotool key Escape");
    ASSERT_TRUE(game.WaitFor(10s)) << "still running after Escape";
    ASSERT_EQ(game.ExitStatus(), 0) << ReadText(tmp.File("err"));
  }
  const TDemo recorded = ReadDemo(demo);
  EXPECT_EQ(recorded.Header.Settings.find("bind-"), std::string::npos) << "a demo carries no keys";
  int pauses = 0, jumps = 0, noKeys = 0, oldPause = 0, forwardHeld = 0;
  for (const TDemoRecord& r : recorded.Records) {
    if (r.Tag == TDemoTag::KeyDown) {
      pauses += r.Key == 19;
      jumps += r.Key == ' ';
      noKeys += r.Key == 0;
      oldPause += r.Key == 'P';
    }
    forwardHeld += r.Tag == TDemoTag::Key && r.Key == 'W' && r.Value != 0;
  }
  EXPECT_EQ(pauses, 2) << "F3 twice; P is no pause key now";
  EXPECT_EQ(jumps, 1) << "the middle button jumps";
  EXPECT_EQ(noKeys, 2) << "W and P arrive as no key";
  EXPECT_EQ(oldPause, 0);
  // Held for 600 ms: a turn at least (a slow build may run few), and the
  // replay below walks the same way.
  EXPECT_GT(forwardHeld, 0) << "Up holds forward";

  const std::string state = ReadText(demo + ".state");
  ASSERT_GT(state.size(), 100u);
  TProcess sim({SimPath, "--demo", demo}, env, tmp.File("replay"), tmp.File("replay.err"));
  ASSERT_TRUE(sim.WaitFor(60s));
  ASSERT_EQ(sim.ExitStatus(), 0) << ReadText(tmp.File("replay.err"));
  EXPECT_TRUE(ReadText(tmp.File("replay")) == state) << "the replay's dump differs from the game's";
}

TEST(GameKeys, TwoActionsOnOneKeyAreRefusedWithTheOptionNamed) {
  TTempDir tmp;
  TProcess game({GamePath, "--bind-jump", "w"}, {"HOME=" + tmp.Path, "XDG_CONFIG_HOME=" + tmp.File("config")},
                "/dev/null", tmp.File("err"));
  ASSERT_TRUE(game.WaitFor(10s));
  EXPECT_EQ(game.ExitStatus(), 2);
  EXPECT_EQ(ReadText(tmp.File("err")),
            "vresk: --bind-jump W: W is the key of forward as well (by default; bind forward to another key)\n");
}

} // namespace
