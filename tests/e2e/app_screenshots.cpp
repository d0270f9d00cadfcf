// F12 in the real game: a burst of presses faster than pictures can be
// written costs one picture a frame at most and leaves Escape working, and a
// held key's auto-repeat takes no more pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "support/Processes.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string GamePath = VRESK_BIN_DIR "/vresk";

size_t PicturesIn(const std::string& dir) {
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".png") ++n;
  return n;
}

} // namespace

TEST(GameScreenshots, ABurstOfPressesLeavesTheGameAnsweringAndHeldF12TakesOnePicture) {
  TXServer x;
  ASSERT_TRUE(x.Ready());
  TTempDir tmp;
  std::vector<std::string> env = EnvironmentFor(x.Display);
  env.push_back("XDG_CONFIG_HOME=" + tmp.File("config"));
  env.push_back("XDG_PICTURES_DIR=");
  const std::string shots = tmp.File("config/vresk");
  TProcess game({GamePath}, env, tmp.File("out"), tmp.File("err"));
  ASSERT_FALSE(WaitForWindow(x, game, "Vresk 3").empty()) << ReadText(tmp.File("err"));
  std::this_thread::sleep_for(1000ms);

  // Held for a second and a half: the system repeats the key, the game
  // takes the first press only.
  x.Shell("xdotool keydown F12 sleep 1.5 keyup F12");
  std::this_thread::sleep_for(1000ms);
  EXPECT_EQ(PicturesIn(shots), 1u) << ReadText(tmp.File("err"));

  // Three hundred presses, each its own (the system takes presses closer
  // than 2 ms for a repeat), faster than pictures are written: one picture
  // a frame at most, the presses in between dropped and counted. Writing
  // one per press held the game for minutes.
  x.Shell("xdotool key --delay 3 --repeat 300 F12");
  x.Shell("xdotool key Escape");
  ASSERT_TRUE(game.WaitFor(30s)) << "Escape was not answered after a burst of F12";
  EXPECT_EQ(game.ExitStatus(), 0) << ReadText(tmp.File("err"));
  EXPECT_LT(PicturesIn(shots), 150u);
  EXPECT_NE(ReadText(tmp.File("err")).find("more presses ignored: one picture is written at a time"), std::string::npos)
      << ReadText(tmp.File("err"));
}
