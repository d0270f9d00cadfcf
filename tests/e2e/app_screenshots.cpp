// F12 in the real game: a burst of presses faster than pictures can be
// written costs one picture a frame at most and leaves Escape working, and a
// held key's auto-repeat takes no more pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "support/GameRun.h"

using namespace std::chrono_literals;

TEST(GameScreenshots, ABurstOfPressesLeavesTheGameAnsweringAndHeldF12TakesOnePicture) {
  TXServer x;
  ASSERT_TRUE(x.Ready());
  TTempDir tmp;
  const std::string shots = tmp.File("config/vresk");
  std::unique_ptr<TProcess> game = StartGame(x, tmp, {}, {"XDG_PICTURES_DIR="});
  ASSERT_FALSE(WaitForWindow(x, *game, "Vresk 3").empty()) << ReadText(tmp.File("err"));
  std::this_thread::sleep_for(1000ms);

  // Held for a second and a half: the system repeats the key, the game
  // takes the first press only.
  x.Shell("xdotool keydown F12 sleep 1.5 keyup F12");
  std::this_thread::sleep_for(1000ms);
  EXPECT_EQ(FilesEndingIn(shots, ".png"), 1u) << ReadText(tmp.File("err"));

  // Three hundred presses, each its own (the system takes presses closer
  // than 2 ms for a repeat), faster than pictures are written: one picture
  // a frame at most, the presses in between dropped and counted. Writing
  // one per press held the game for minutes.
  x.Shell("xdotool key --delay 3 --repeat 300 F12");
  x.Shell("xdotool key Escape");
  ASSERT_TRUE(game->WaitFor(30s)) << "Escape was not answered after a burst of F12";
  EXPECT_EQ(game->ExitStatus(), 0) << ReadText(tmp.File("err"));
  EXPECT_LT(FilesEndingIn(shots, ".png"), 150u);
  EXPECT_NE(ReadText(tmp.File("err")).find("more presses ignored: one picture is written at a time"), std::string::npos)
      << ReadText(tmp.File("err"));
}
