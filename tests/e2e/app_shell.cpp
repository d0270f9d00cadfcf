// The built game's shell from the outside: started in an X server of its own,
// it covers the screen and ends with status 0 on Escape; without its data it
// reports the error on stderr and in a dialog, and ends with a non-zero status
// once the dialog is answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(GameShell, CoversTheScreenAndEscapeEndsItWithStatusZero) {
  ASSERT_TRUE(fs::exists(VRESK_BIN_DIR "/data")) << "the default content pack is not built in " VRESK_BIN_DIR;
  struct Case {
    const char* Name;
    const char* Keys; // xdotool commands
  };
  const Case cases[] = {
      {"Escape alone", "key Escape"},
      {"Escape while W and Shift are held", "keydown w keydown Shift_L sleep 0.3 key Escape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TXServer x;
    ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
    TTempDir tmp;
    TProcess game({GamePath}, EnvironmentFor(x.Display), "/dev/null", tmp.File("stderr"));
    ASSERT_TRUE(game.Started());
    const std::string id = WaitForWindow(x, game, "Vresk 3");
    ASSERT_FALSE(id.empty()) << "no game window; stderr: " << ReadText(tmp.File("stderr"));

    const std::string info = x.Shell("xwininfo -id " + id);
    EXPECT_NE(info.find("Absolute upper-left X:  0\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left Y:  0\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Width: 1920\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 1080\n"), std::string::npos) << info;

    // Frames run for a while; the game is still up.
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(game.Running()) << "stderr: " << ReadText(tmp.File("stderr"));

    x.Shell(std::string("xdotool ") + c.Keys);
    const bool ended = game.WaitFor(3s);
    x.Shell("xdotool keyup w keyup Shift_L");
    ASSERT_TRUE(ended) << "still running after Escape";
    EXPECT_EQ(game.ExitStatus(), 0) << "stderr: " << ReadText(tmp.File("stderr"));
  }
}

// The game copied alone into an empty directory, so that start-up finds no
// data beside it; its stderr goes to tmp's "stderr".
std::unique_ptr<TProcess> StartWithoutData(const TXServer& x, const TTempDir& tmp) {
  const std::string copy = tmp.File("vresk");
  fs::copy_file(GamePath, copy);
  return std::make_unique<TProcess>(std::vector<std::string>{copy}, EnvironmentFor(x.Display), "/dev/null",
                                    tmp.File("stderr"));
}

TEST(GameShell, WithoutDataTheErrorIsReportedAndAnsweringTheDialogEndsWithFailure) {
  TXServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  TTempDir tmp;
  std::unique_ptr<TProcess> game = StartWithoutData(x, tmp);
  ASSERT_TRUE(game->Started());

  const std::string dialog = WaitForWindow(x, *game, "Vresk Remake");
  ASSERT_FALSE(dialog.empty()) << "no error dialog; stderr: " << ReadText(tmp.File("stderr"));
  const std::string err = ReadText(tmp.File("stderr"));
  EXPECT_EQ(err.rfind("vresk: ", 0), 0u) << err;
  EXPECT_NE(err.find("data"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  // Return picks the default button, which ends the program.
  x.Shell("xdotool windowfocus --sync " + dialog + " key Return");
  ASSERT_TRUE(game->WaitFor(5s)) << "still running after the dialog was answered";
  EXPECT_NE(game->ExitStatus(), 0);
}

TEST(GameShell, GoingOnAfterTheErrorLeavesAWindowThatStillClosesOnEscape) {
  TXServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  TTempDir tmp;
  std::unique_ptr<TProcess> game = StartWithoutData(x, tmp);
  // Two dialogs: the places searched for a content pack, then start-up's
  // first missing file.
  for (int shown = 0; shown < 2; ++shown) {
    const std::string dialog = WaitForWindow(x, *game, "Vresk Remake");
    ASSERT_FALSE(dialog.empty()) << "no error dialog " << shown + 1 << "; stderr: " << ReadText(tmp.File("stderr"));

    ASSERT_TRUE(ClickGoOn(x, dialog)) << "the dialog's size is not known";

    const auto until = Clock::now() + 5s;
    while (Clock::now() < until && x.WindowNamed("Vresk Remake") == dialog) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(game->Running()) << "going on ended the program";
  const std::string id = WaitForWindow(x, *game, "Vresk 3");
  ASSERT_FALSE(id.empty());

  x.Shell("xdotool windowfocus --sync " + id + " key Escape");
  ASSERT_TRUE(game->WaitFor(3s)) << "still running after Escape";
  EXPECT_EQ(game->ExitStatus(), 0);
}

TEST(GameShell, WithoutADisplayItSaysSoAndEndsAtOnce) {
  // No display and no video driver chosen: SDL would fall back to a driver
  // that shows nothing, and the game would run unseen for ever.
  std::vector<std::string> env;
  for (const std::string& e : EnvironmentFor(""))
    if (e.rfind("SDL_VIDEODRIVER=", 0) != 0) env.push_back(e);
  TTempDir tmp;
  TProcess game({GamePath}, env, "/dev/null", tmp.File("stderr"));
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(game.WaitFor(10s)) << "still running without a display";
  EXPECT_EQ(game.ExitStatus(), 1);
  const std::string err = ReadText(tmp.File("stderr"));
  EXPECT_NE(err.find("vresk: no display"), std::string::npos) << err;
  EXPECT_NE(err.find("xvfb-run"), std::string::npos) << err;
}

} // namespace
