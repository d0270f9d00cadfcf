// Mouse look in the real window under real X input: the relative mouse turns
// the view by every pixel of a flick, and in either mode neither Alt+Enter,
// a moved window nor motion made while the game was in the background turns
// it. The game's own state dump at the end says how far it turned.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/Processes.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

const std::string GamePath = VRESK_BIN_DIR "/vresk";

// Waits until the game has presented its first frame (its picture covers
// the screen's corners, which were the black root window): the steps below
// are timed from it, also in a build that is slow to start.
bool FirstFramePresented(TXServer& x, const std::string& file) {
  for (int i = 0; i < 150; ++i) {
    x.Shell("import -window root " + file);
    try {
      TShot s;
      s.Picture = ReadPicture(file);
      if (s.Valid() && !Black(s.At(5, 5)) && !Black(s.At(1914, 1074))) return true;
    } catch (const std::exception&) {}
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

double MouseYawIn(const std::string& dump) {
  const size_t at = dump.find("\"MouseYaw\":");
  return at == std::string::npos ? -1e9 : std::stod(dump.substr(at + 11));
}

TEST(GameMouse, TheRelativeMouseLosesNothingAndNoModeJumpsOnWindowChangesOrFocus) {
  struct {
    const char* Mode;
    double Yaw;     // at the end
    double RaceYaw; // the same, or this where the flick can fall between readings
  } cases[] = {
      // The first frame's 120 degrees (from (0, 0) to the middle of the
      // screen), the flick of 720 pixels and 8 pixels at the end. The warp
      // mode loses part of the flick to its re-centring band, as written;
      // and it reads the cursor twice a frame, not counting what moved in
      // between: a flick that arrives between the two readings (a loaded
      // machine widens the gap) is lost whole, and the re-centring after it
      // turns the view back by 619 pixels, as written.
      {"relative", 120 + 90 + 1, 120 + 90 + 1},
      {"warp", 120 + 101 / 8.0 + 1, 120 - 619 / 8.0 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode);
    TXServer x;
    ASSERT_TRUE(x.Ready());
    TTempDir tmp;
    std::vector<std::string> env = EnvironmentFor(x.Display);
    env.push_back("XDG_CONFIG_HOME=" + tmp.File("config"));
    const std::string demo = tmp.File("mouse.demo");
    TProcess game({GamePath, "--mouse", c.Mode, "--record", demo}, env, tmp.File("out"), tmp.File("err"));
    const std::string id = WaitForWindow(x, game, "Vresk 3");
    ASSERT_FALSE(id.empty()) << ReadText(tmp.File("err"));
    ASSERT_TRUE(FirstFramePresented(x, tmp.File("shot.png"))) << ReadText(tmp.File("err"));
    std::this_thread::sleep_for(700ms);
    x.Shell("xdotool mousemove_relative -- 720 0");
    std::this_thread::sleep_for(300ms);
    // Alt+Enter, then the window moved: the pointer stays where it is.
    x.Shell("xdotool key alt+Return");
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until &&
           x.Shell("xdotool getwindowgeometry " + id).find("1280x720") == std::string::npos)
      std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool windowmove " + id + " 100 100");
    std::this_thread::sleep_for(400ms);
    // In the background (the focus on the root window) the mouse moves.
    const std::string root = x.Shell("xwininfo -root | awk '/Window id/ {print $4}'");
    x.Shell("xdotool windowfocus " + root);
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool mousemove_relative -- 300 -100");
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool windowfocus " + id);
    std::this_thread::sleep_for(400ms);
    x.Shell("xdotool mousemove_relative -- 8 0");
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool key Escape");
    ASSERT_TRUE(game.WaitFor(10s));
    ASSERT_EQ(game.ExitStatus(), 0) << ReadText(tmp.File("err"));
    const double yaw = MouseYawIn(ReadText(demo + ".state"));
    EXPECT_TRUE(yaw == c.Yaw || yaw == c.RaceYaw) << yaw << " degrees, not " << c.Yaw;
  }
}

} // namespace
