// The built game with a bad settings file, as a player who starts it from a
// menu meets it: the error is on stderr and in the error dialog; ending the
// dialog ends the game with the status of a bad option, going on starts the
// game without the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/GameRun.h"
#include "world/Writers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(GameSettings, ABadSettingsFileIsShownInTheDialogAndGoingOnStartsWithoutIt) {
  for (const bool goOn : {false, true}) {
    SCOPED_TRACE(goOn ? "going on" : "ending");
    TXServer x;
    ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
    TTempDir tmp;
    fs::create_directories(tmp.File("config/vresk"));
    // An escape sequence in the file reaches neither the terminal nor the dialog raw.
    const std::string text = "window = 800x600\nsensitivity = fast\x1b[2J\n";
    WriteBytes(tmp.File("config/vresk/vresk.cfg"), std::vector<uint8_t>(text.begin(), text.end()));
    std::unique_ptr<TProcess> game = StartGame(x, tmp);
    ASSERT_TRUE(game->Started());

    const std::string dialog = WaitForWindow(x, *game, "Vresk Remake");
    ASSERT_FALSE(dialog.empty()) << "no error dialog; stderr: " << ReadText(tmp.File("err"));
    const std::string err = ReadText(tmp.File("err"));
    EXPECT_EQ(err, "vresk: " + tmp.File("config/vresk/vresk.cfg") +
                       ":2: bad value 'fast\\x1b[2J' for sensitivity (pixels per degree, from 0.01 to 10000)\n");

    if (!goOn) {
      // Return picks the default button, which ends the program.
      x.Shell("xdotool windowfocus --sync " + dialog + " key Return");
      ASSERT_TRUE(game->WaitFor(5s)) << "still running after the dialog was answered";
      EXPECT_EQ(game->ExitStatus(), 2);
      continue;
    }
    ASSERT_TRUE(ClickGoOn(x, dialog)) << "the dialog's size is not known";
    // Without the file the game covers the screen: its window line is not read.
    const std::string id = WaitForWindow(x, *game, "Vresk 3");
    ASSERT_FALSE(id.empty()) << "no game window after going on; stderr: " << ReadText(tmp.File("err"));
    const std::string info = x.Shell("xwininfo -id " + id);
    EXPECT_NE(info.find("Width: 1920\n"), std::string::npos) << info;
    x.Shell("xdotool windowfocus --sync " + id + " key Escape");
    ASSERT_TRUE(game->WaitFor(3s)) << "still running after Escape";
    EXPECT_EQ(game->ExitStatus(), 0);
  }
}

} // namespace
