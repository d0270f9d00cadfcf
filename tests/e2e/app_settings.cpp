// The built game with a bad settings file, as a player who starts it from a
// menu meets it: the error is on stderr and in the error dialog; ending the
// dialog ends the game with the status of a bad option, going on starts the
// game without the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "support/Processes.h"
#include "support/TempDir.h"
#include "world/Writers.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string GamePath = VRESK_BIN_DIR "/vresk";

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
    std::vector<std::string> env = EnvironmentFor(x.Display);
    env.push_back("XDG_CONFIG_HOME=" + tmp.File("config"));
    TProcess game({GamePath}, env, "/dev/null", tmp.File("stderr"));
    ASSERT_TRUE(game.Started());

    const std::string dialog = WaitForWindow(x, game, "Vresk Remake");
    ASSERT_FALSE(dialog.empty()) << "no error dialog; stderr: " << ReadText(tmp.File("stderr"));
    const std::string err = ReadText(tmp.File("stderr"));
    EXPECT_EQ(err, "vresk: " + tmp.File("config/vresk/vresk.cfg") +
                       ":2: bad value 'fast\\x1b[2J' for sensitivity (pixels per degree, from 0.01 to 10000)\n");

    if (!goOn) {
      // Return picks the default button, which ends the program.
      x.Shell("xdotool windowfocus --sync " + dialog + " key Return");
      ASSERT_TRUE(game.WaitFor(5s)) << "still running after the dialog was answered";
      EXPECT_EQ(game.ExitStatus(), 2);
      continue;
    }
    // The two buttons sit side by side, centred at the bottom: "Go on" left.
    int width = 0, height = 0;
    std::istringstream geometry(x.Shell("xdotool getwindowgeometry --shell " + dialog));
    for (std::string line; std::getline(geometry, line);) {
      if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
      if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
    }
    ASSERT_GT(width, 100);
    x.Shell("xdotool mousemove --window " + dialog + " " + std::to_string(width / 2 - 45) + " " +
            std::to_string(height - 28) + " click 1");
    // Without the file the game covers the screen: its window line is not read.
    const std::string id = WaitForWindow(x, game, "Vresk 3");
    ASSERT_FALSE(id.empty()) << "no game window after going on; stderr: " << ReadText(tmp.File("stderr"));
    const std::string info = x.Shell("xwininfo -id " + id);
    EXPECT_NE(info.find("Width: 1920\n"), std::string::npos) << info;
    x.Shell("xdotool windowfocus --sync " + id + " key Escape");
    ASSERT_TRUE(game.WaitFor(3s)) << "still running after Escape";
    EXPECT_EQ(game.ExitStatus(), 0);
  }
}

} // namespace
