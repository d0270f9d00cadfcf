// The packed Windows game run under Wine in an X server of its own, checked
// from outside as the Linux end-to-end tests check the Linux game: the window
// over the screen, the title and the health in red, status 0 on Escape, and
// the error dialog when the data is missing; the game's sound through SDL's
// disk audio driver, and the game playing on, silent, when the audio driver
// cannot open. scripts/windows runs these with
// VRESK_WINDOWS_GAME naming the packed vresk.exe and VRESK_WINE the Wine
// loader (wine64); WINEPREFIX and the rest of the environment pass through.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/Picture.h"
#include "support/Processes.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "world/FileRead.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A path of this system as the Windows side sees it: on drive Z:, with
// backslashes.
std::string WindowsPath(const std::string& path) {
  std::string w = "Z:" + path;
  for (char& c : w)
    if (c == '/') c = '\\';
  return w;
}

std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}


class WineGame : public ::testing::Test {
protected:
  void SetUp() override {
    Game = FromEnvironment("VRESK_WINDOWS_GAME");
    Wine = FromEnvironment("VRESK_WINE");
    ASSERT_FALSE(Game.empty() || Wine.empty())
        << "VRESK_WINDOWS_GAME and VRESK_WINE are not set: these tests are run by scripts/windows test";
    ASSERT_TRUE(fs::exists(Game)) << Game;
    ASSERT_TRUE(fs::exists(fs::path(Game).parent_path() / "data" / "Maps" / "E1M1")) << "no data beside " << Game;
    Server = std::make_unique<TXServer>(Dir.File("xvfb.log"));
    ASSERT_TRUE(Server->Ready()) << "Xvfb did not start: " << ReadText(Dir.File("xvfb.log"));
  }

  void TearDown() override {
    Process.reset();
    // Wine's own helper processes of this display end with its server.
    StopWineServer();
    Server.reset();
  }

  void StopWineServer() {
    const std::string server = fs::path(Wine).parent_path() / "wineserver64";
    // -w waits until it is gone: a server on its way out refuses newcomers.
    if (fs::exists(server)) std::system((server + " -k 2>/dev/null; " + server + " -w 2>/dev/null").c_str());
  }

  // Starts exe with args; extra adds to (or replaces in) the environment.
  void Start(const std::string& exe, const std::vector<std::string>& args = {},
             const std::vector<std::string>& extra = {}) {
    // Started from its own directory, as a double-click in Explorer would.
    std::vector<std::string> argv = {
        "/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", fs::path(exe).parent_path().string(), Wine, exe};
    argv.insert(argv.end(), args.begin(), args.end());
    // SDL's video driver on Windows is its own: the x11 choice of the Linux
    // tests would leave it none.
    std::vector<std::string> env;
    auto replaced = [&](const std::string& e) {
      for (const std::string& x : extra)
        if (e.substr(0, e.find('=') + 1) == x.substr(0, x.find('=') + 1)) return true;
      return false;
    };
    for (const std::string& e : EnvironmentFor(Server->Display))
      if (e.rfind("SDL_VIDEODRIVER=", 0) != 0 && !replaced(e)) env.push_back(e);
    env.insert(env.end(), extra.begin(), extra.end());
    Process = std::make_unique<TProcess>(argv, env, Dir.File("game.out"), Dir.File("game.err"));
    ASSERT_TRUE(Process->Started());
  }

  std::string Stderr() const { return ReadText(Dir.File("game.err")); }

  std::string WaitForWindow(const std::string& title, std::chrono::seconds timeout = 40s) {
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until && Process->Running()) {
      std::string id = Server->WindowNamed(title);
      if (!id.empty() && Server->Shell("xwininfo -id " + id).find("IsViewable") != std::string::npos) return id;
      std::this_thread::sleep_for(100ms);
    }
    return "";
  }

  TShot Screenshot() {
    TShot shot;
    const std::string file = Dir.File("shot.png");
    fs::remove(file);
    Server->Shell("import -window root " + file);
    try {
      shot.Picture = ReadPicture(file);
    } catch (const std::exception&) {
    }
    return shot;
  }

  // The first screenshot on which the game has drawn over the whole screen.
  TShot FirstFrame(std::chrono::seconds timeout = 30s) {
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until && Process->Running()) {
      TShot s = Screenshot();
      if (s.Valid() && !Black(s.At(5, 5)) && !Black(s.At(1914, 1074))) return s;
      std::this_thread::sleep_for(100ms);
    }
    return TShot();
  }

  TTempDir Dir;
  std::string Game, Wine;
  std::unique_ptr<TXServer> Server;
  std::unique_ptr<TProcess> Process;
};

TEST_F(WineGame, CoversTheScreenDrawsTitleAndHealthInRedAndEscapeEndsWithStatusZero) {
  Start(Game);
  const std::string id = WaitForWindow("Vresk 3");
  ASSERT_FALSE(id.empty()) << "no window \"Vresk 3\"; stderr:\n" << Stderr();
  const std::string info = Server->Shell("xwininfo -id " + id);
  EXPECT_NE(info.find("Absolute upper-left X:  0\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Absolute upper-left Y:  0\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Width: 1920\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 1080\n"), std::string::npos) << info;

  const TShot s = FirstFrame();
  ASSERT_TRUE(s.Valid()) << "no frame drawn; stderr:\n" << Stderr();
  // The map title across the middle for the first three seconds, the health
  // number at the bottom left.
  EXPECT_GT(s.Count(732, 480, 1264, 600, Red), 1000) << "no title";
  EXPECT_GT(s.Count(50, 1000, 190, 1080, Red), 500) << "no health number";
  ASSERT_TRUE(Process->Running()) << Stderr();

  Server->Shell("xdotool windowfocus --sync " + id + " key Escape");
  ASSERT_TRUE(Process->WaitFor(15s)) << "still running after Escape";
  EXPECT_EQ(Process->ExitStatus(), 0) << Stderr();
}

TEST_F(WineGame, WithoutDataTheErrorDialogShowsAndAnsweringItEndsWithFailure) {
  fs::create_directories(Dir.File("alone"));
  const std::string copy = Dir.File("alone/vresk.exe");
  fs::copy_file(Game, copy);
  Start(copy);
  const std::string dialog = WaitForWindow("Vresk Remake");
  ASSERT_FALSE(dialog.empty()) << "no error dialog; stderr:\n" << Stderr();
  const std::string err = Stderr();
  EXPECT_NE(err.find("vresk: "), std::string::npos) << err;
  EXPECT_NE(err.find("data"), std::string::npos) << err;

  // Return picks the default button, "End".
  Server->Shell("xdotool windowfocus --sync " + dialog + " key Return");
  ASSERT_TRUE(Process->WaitFor(15s)) << "still running after the dialog was answered";
  EXPECT_NE(Process->ExitStatus(), 0);
}

// The disk driver writes the mix, 16-bit stereo at 44100 Hz, as it would be
// played: the quiet fires before the click, the shot after it.
TEST_F(WineGame, TheShotIsHeardThroughTheDiskAudioDriver) {
  const std::string mix = Dir.File("mix.raw");
  Start(Game, {}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + WindowsPath(mix)});
  const std::string id = WaitForWindow("Vresk 3");
  ASSERT_FALSE(id.empty()) << "no window; stderr:\n" << Stderr();
  ASSERT_TRUE(FirstFrame().Valid()) << Stderr();
  std::this_thread::sleep_for(500ms);
  std::error_code ec;
  const auto atClick = fs::file_size(mix, ec);
  ASSERT_FALSE(ec) << "the disk driver wrote nothing; stderr:\n" << Stderr();
  Server->Shell("xdotool windowfocus --sync " + id + " click 1");
  std::this_thread::sleep_for(1500ms);
  Server->Shell("xdotool windowfocus --sync " + id + " key Escape");
  ASSERT_TRUE(Process->WaitFor(15s)) << "still running after Escape";
  EXPECT_EQ(Process->ExitStatus(), 0) << Stderr();
  EXPECT_EQ(Stderr().find("no sound"), std::string::npos) << Stderr();

  const std::vector<uint8_t> bytes = ReadWholeFile(mix);
  auto sample = [&](size_t i) { return static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
  int32_t before = 0, after = 0;
  for (size_t i = 0; i < atClick / 2; ++i) before = std::max<int32_t>(before, std::abs(sample(i)));
  for (size_t i = atClick / 2; i < bytes.size() / 2; ++i) after = std::max<int32_t>(after, std::abs(sample(i)));
  // Before the click only the quiet fires of the braziers around the start
  // (they peak near 3700, as on Linux).
  EXPECT_LT(before, 8000) << "more than the fires before the click";
  EXPECT_GT(before, 0) << "the fires are not heard";
  EXPECT_GT(after, 16000) << "no shot after the click (" << bytes.size() << " bytes mixed)";
}

TEST_F(WineGame, AnAudioDriverThatCannotOpenIsSaidOnceAndTheGamePlaysOn) {
  Start(Game, {}, {"SDL_AUDIODRIVER=no-such-driver"});
  const std::string id = WaitForWindow("Vresk 3");
  ASSERT_FALSE(id.empty()) << "no window; stderr:\n" << Stderr();
  ASSERT_TRUE(FirstFrame().Valid()) << Stderr();
  Server->Shell("xdotool windowfocus --sync " + id + " click 1");
  std::this_thread::sleep_for(1000ms);
  ASSERT_TRUE(Process->Running()) << Stderr();
  Server->Shell("xdotool windowfocus --sync " + id + " key Escape");
  ASSERT_TRUE(Process->WaitFor(15s)) << "still running after Escape";
  EXPECT_EQ(Process->ExitStatus(), 0) << Stderr();
  const std::string err = Stderr();
  const size_t said = err.find("vresk: no sound: ");
  ASSERT_NE(said, std::string::npos) << err;
  EXPECT_EQ(err.find("vresk: no sound", said + 1), std::string::npos) << err;
}

// Names outside ASCII reach the Windows game through the UTF-16 command
// line and are kept in UTF-8 inside: the game starts on a data folder and
// records a demo named in two other scripts, F12 writes its picture into the
// profile's folder, and the demo is written whole when Escape ends the game.
// (Wine gives every program the profile of its prefix: folders named outside
// ASCII for the pictures are tested by unit_app_screenshot under Wine.)
TEST_F(WineGame, DataAndDemoNamedOutsideAsciiWorkAndF12WritesIntoTheProfile) {
  const std::string data = Dir.File("Spiele ä日"), demo = Dir.File("бой.demo");
  fs::create_directories(data);
  fs::copy(fs::path(Game).parent_path() / "data", data + "/data", fs::copy_options::recursive);
  const char* prefix = std::getenv("WINEPREFIX");
  ASSERT_TRUE(prefix) << "WINEPREFIX names the prefix whose profile the game is given";
  // The profile is named after the user running Wine, whoever that is.
  auto shotsIn = [&] {
    size_t n = 0;
    std::error_code ec;
    for (const auto& user : fs::directory_iterator(std::string(prefix) + "/drive_c/users", ec))
      n += FilesEndingIn((user.path() / "AppData/Roaming/vresk").string(), ".png");
    return n;
  };
  const size_t before = shotsIn();
  Start(Game, {"--data", WindowsPath(data), "--record", WindowsPath(demo)}, {"XDG_PICTURES_DIR="});
  const std::string id = WaitForWindow("Vresk 3");
  ASSERT_FALSE(id.empty()) << "no window \"Vresk 3\"; stderr:\n" << Stderr();
  ASSERT_TRUE(FirstFrame().Valid()) << "no frame drawn; stderr:\n" << Stderr();
  Server->Shell("xdotool windowfocus --sync " + id + " key F12");
  const auto until = Clock::now() + 20s;
  while (shotsIn() == before && Clock::now() < until && Process->Running()) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(shotsIn(), before + 1) << "no new picture in the profile's vresk folder; stderr:\n" << Stderr();
  Server->Shell("xdotool windowfocus --sync " + id + " key Escape");
  ASSERT_TRUE(Process->WaitFor(15s)) << "still running after Escape";
  EXPECT_EQ(Process->ExitStatus(), 0) << Stderr();
  std::error_code ec;
  EXPECT_GT(fs::file_size(demo, ec), 100u) << "no demo at " << demo << "; stderr:\n" << Stderr();
  EXPECT_TRUE(fs::exists(demo + ".state")) << Stderr();
}

} // namespace
