// The built game played as a person would: started on the default content
// in an X server of its own, driven with xdotool, watched through screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "assets/Picture.h"
#include "support/Processes.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string GamePath = VRESK_BIN_DIR "/vresk";

// Share of the pixels of the rectangle [x0, x1) x [y0, y1) (every 4th in
// both directions) that differ clearly between two screenshots.
double ChangedShare(const TShot& a, const TShot& b, int x0 = 0, int y0 = 0, int x1 = 1920, int y1 = 1080) {
  int changed = 0, total = 0;
  for (int y = y0; y < y1; y += 4)
    for (int x = x0; x < x1; x += 4) {
      const uint8_t* p = a.At(x, y);
      const uint8_t* q = b.At(x, y);
      int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
      changed += d > 48 ? 1 : 0;
      ++total;
    }
  return total ? static_cast<double>(changed) / total : 0;
}

// An X server of the test's own (1920 x 1080, depth 24, black root), so that
// tests may run side by side without sharing a screen, focus or pointer.
class PlayGame : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fs::exists(GamePath) || !fs::exists(VRESK_BIN_DIR "/data/Maps/E1M1"))
      GTEST_SKIP() << "the game or its content pack is not built";
    Server = std::make_unique<TXServer>(Dir.File("xvfb.log"));
    ASSERT_TRUE(Server->Ready()) << "Xvfb did not start: " << ReadText(Dir.File("xvfb.log"));
    Display = Server->Display;
  }

  void TearDown() override {
    Game.reset();
    Server.reset();
  }

  std::vector<std::string> Environment() const { return EnvironmentFor(Display); }

  // Runs a helper (xdotool, import) on this display and waits for it.
  int Tool(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
    TProcess p(argv, Environment(), out, Dir.File("tool.err"));
    if (!p.Started() || !p.WaitFor(10s)) return -1;
    return p.ExitStatus();
  }

  void StartGame(const std::string& exe = GamePath) {
    Started = Clock::now();
    Game = std::make_unique<TProcess>(std::vector<std::string>{exe}, Environment(), Dir.File("game.out"),
                                      Dir.File("game.err"));
    ASSERT_TRUE(Game->Started());
  }

  TShot Screenshot() {
    TShot shot;
    std::string file = Dir.File("shot.png");
    fs::remove(file);
    if (Tool({"import", "-window", "root", file}) != 0) return shot;
    try {
      shot.Picture = ReadPicture(file);
    } catch (const std::exception&) {
    }
    return shot;
  }

  // The first screenshot on which the game has drawn: its frames cover the
  // whole screen, so the corners are no longer the black root window.
  TShot FirstFrame(std::chrono::seconds timeout = 12s) {
    auto end = Clock::now() + timeout;
    while (Clock::now() < end && Game->Running()) {
      TShot s = Screenshot();
      if (s.Valid() && !Black(s.At(5, 5)) && !Black(s.At(1914, 1074))) return s;
      std::this_thread::sleep_for(100ms);
    }
    return TShot();
  }

  double SecondsSinceStart() const { return std::chrono::duration<double>(Clock::now() - Started).count(); }

  TTempDir Dir;
  std::string Display;
  std::unique_ptr<TXServer> Server;
  std::unique_ptr<TProcess> Game;
  Clock::time_point Started;
};

TEST_F(PlayGame, ShowsTheTitleTheHealthAndTheWeapon) {
  StartGame();
  TShot s = FirstFrame();
  ASSERT_TRUE(s.Valid()) << "no frame drawn; stderr: " << ReadText(Dir.File("game.err"));
  double seen = SecondsSinceStart();
  // The map title is written across the middle of the screen for the first
  // three seconds.
  EXPECT_GT(s.Count(732, 480, 1264, 600, Red), 1000) << "title not seen " << seen << " s after the start";
  // The health number at the bottom left.
  EXPECT_GT(s.Count(50, 1000, 190, 1080, Red), 500);

  // The weapon stands in the square at the bottom centre: holding the fire
  // button makes it recoil there, again and again, while the scene on either
  // side stays. A screenshot may fall between two shots (or, in a slow
  // build, catch few frames of one): the strongest of several counts.
  ASSERT_EQ(Tool({"xdotool", "mousedown", "1"}), 0);
  double weapon = 0, sides = 0;
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(100ms);
    TShot firing = Screenshot();
    ASSERT_TRUE(firing.Valid());
    weapon = std::max(weapon, ChangedShare(s, firing, 460, 600, 1460, 1080));
    sides = std::max({sides, ChangedShare(s, firing, 0, 600, 400, 1000),
                      ChangedShare(s, firing, 1520, 600, 1920, 1000)});
  }
  ASSERT_EQ(Tool({"xdotool", "mouseup", "1"}), 0);
  EXPECT_GT(weapon, 0.08);
  EXPECT_GT(weapon, 3 * sides + 0.02) << "the sides changed by " << sides;
}

TEST_F(PlayGame, WalkingAndTurningChangeThePicture) {
  StartGame();
  ASSERT_TRUE(FirstFrame().Valid()) << ReadText(Dir.File("game.err"));
  // Let the title fade first: it changes the picture by itself.
  while (SecondsSinceStart() < 4.0) std::this_thread::sleep_for(50ms);
  TShot still = Screenshot();
  std::this_thread::sleep_for(1s);
  TShot idle = Screenshot();
  ASSERT_TRUE(still.Valid() && idle.Valid());
  double background = ChangedShare(still, idle);

  ASSERT_EQ(Tool({"xdotool", "keydown", "w"}), 0);
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(Tool({"xdotool", "keyup", "w"}), 0);
  std::this_thread::sleep_for(300ms); // the walk glides to a stop
  TShot walked = Screenshot();
  ASSERT_TRUE(walked.Valid());
  double walking = ChangedShare(idle, walked);
  EXPECT_GT(walking, 0.15);
  EXPECT_GT(walking, 3 * background) << "standing still changed " << background;

  // Within the re-centring band the cursor is left where it is: 11 degrees.
  ASSERT_EQ(Tool({"xdotool", "mousemove_relative", "--", "90", "0"}), 0);
  std::this_thread::sleep_for(500ms);
  TShot turned = Screenshot();
  ASSERT_TRUE(turned.Valid());
  double turning = ChangedShare(walked, turned);
  EXPECT_GT(turning, 0.15);
  EXPECT_GT(turning, 3 * background);
  EXPECT_TRUE(Game->Running());
}

TEST_F(PlayGame, EscapeEndsTheGame) {
  StartGame();
  ASSERT_TRUE(FirstFrame().Valid()) << ReadText(Dir.File("game.err"));
  ASSERT_EQ(Tool({"xdotool", "key", "Escape"}), 0);
  ASSERT_TRUE(Game->WaitFor(5s)) << "still running after Escape";
  EXPECT_EQ(Game->ExitStatus(), 0);
}

TEST_F(PlayGame, AMissingMapIsReportedAndNothingIsDrawn) {
  fs::create_directories(Dir.File("game"));
  fs::copy_file(GamePath, Dir.File("game/vresk"));
  fs::copy(VRESK_BIN_DIR "/data", Dir.File("game/data"), fs::copy_options::recursive);
  ASSERT_TRUE(fs::remove(Dir.File("game/data/Maps/E1M1")));
  StartGame(Dir.File("game/vresk"));

  auto end = Clock::now() + 12s;
  std::string err;
  while (Clock::now() < end && (err = ReadText(Dir.File("game.err"))).find("E1M1") == std::string::npos &&
         Game->Running())
    std::this_thread::sleep_for(50ms);
  err = ReadText(Dir.File("game.err"));
  EXPECT_NE(err.find("E1M1"), std::string::npos) << err;

  if (Game->Running()) {
    // The error dialog is up: the game window never drew a frame.
    std::this_thread::sleep_for(500ms);
    TShot s = Screenshot();
    ASSERT_TRUE(s.Valid());
    for (auto [x, y] : {std::pair{5, 5}, {1914, 5}, {5, 1074}, {1914, 1074}, {100, 1040}})
      EXPECT_TRUE(Black(s.At(x, y))) << "drawn at " << x << "," << y;
    // End it from the dialog, as a person would with Return. Without a
    // window manager nothing gives the dialog the focus: give it first.
    ASSERT_EQ(Tool({"xwininfo", "-root", "-tree"}, Dir.File("windows.txt")), 0);
    std::string windows = ReadText(Dir.File("windows.txt"));
    size_t name = windows.find("\"Vresk Remake\"");
    ASSERT_NE(name, std::string::npos) << "no dialog among the windows:\n" << windows;
    size_t id = windows.rfind("0x", name);
    ASSERT_NE(id, std::string::npos);
    std::string window = windows.substr(id, windows.find(' ', id) - id);
    EXPECT_EQ(Tool({"xdotool", "windowfocus", window, "key", "Return"}), 0);
  }
  ASSERT_TRUE(Game->WaitFor(5s)) << "still running after the dialog was ended";
  EXPECT_NE(Game->ExitStatus(), 0);
}

} // namespace
