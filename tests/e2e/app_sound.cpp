// The game's sound heard through SDL's disk audio driver, which writes the
// mix as it would be played (16-bit stereo at 44100 Hz, in real time) to a
// file: silent before the fire button, the shot's burst right after the
// click, a monster on the player's left louder on the left. And the game
// without sound: --no-sound opens no device, a device that cannot be opened
// is said once and the game plays on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Processes.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string GamePath = VRESK_BIN_DIR "/vresk";
const std::string MapcPath = VRESK_BIN_DIR "/vresk-mapc";
const std::string SimPath = VRESK_BIN_DIR "/vresk-sim";
constexpr size_t BytesPerFrame = 4; // two 16-bit channels
constexpr double Rate = 44100;

// A flat square and a hunter 11 units ahead and 5 to the left, out of its
// notice distance until the player has walked a few units. Start-up puts the
// pointer in the middle of the screen and mouse look's first reference is
// the corner, so the first frame turns the view by 960 / 8 = 120 degrees:
// ahead is then (sin 60, cos 60) = (0.866, 0.5), left (0.5, -0.866).
const char* Level = "floor -30 -30 30 30 0 tex 0 kind 3 color 0.8 0.8 0.8\n"
                    "monster 2  12.03 0 1.17  rot 0\n";

struct TMix {
  std::vector<int16_t> Samples; // left, right, left, right ...
  size_t Frames() const { return Samples.size() / 2; }
};

TMix ReadMix(const std::string& path) {
  TMix m;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  m.Samples.resize(bytes.size() / 2);
  for (size_t i = 0; i < m.Samples.size(); ++i)
    m.Samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1])
                                                                                 << 8);
  return m;
}

size_t FramesWritten(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<size_t>(size) / BytesPerFrame;
}

class GameSound : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fs::exists(GamePath) || !fs::exists(MapcPath) || !fs::exists(VRESK_BIN_DIR "/data/sounds/shot.wav"))
      GTEST_SKIP() << "the game, the map compiler or the content pack is not built";
    Server = std::make_unique<TXServer>(Dir.File("xvfb.log"));
    ASSERT_TRUE(Server->Ready()) << "Xvfb did not start";
    // The pack with the test's level in place of the default one.
    fs::create_directories(Dir.File("pack"));
    fs::copy(VRESK_BIN_DIR "/data", Dir.File("pack/data"), fs::copy_options::recursive);
    std::ofstream(Dir.File("level.vmap")) << Level;
    TProcess mapc({MapcPath, Dir.File("level.vmap"), "-o", Dir.File("pack/data/Maps/E1M1")}, {}, "/dev/null",
                  Dir.File("mapc.err"));
    ASSERT_TRUE(mapc.WaitFor(20s) && mapc.ExitStatus() == 0) << ReadText(Dir.File("mapc.err"));
  }

  std::vector<std::string> Environment(const std::string& driver) const {
    std::vector<std::string> env = EnvironmentFor(Server->Display);
    env.push_back("XDG_CONFIG_HOME=" + Dir.File("config"));
    env.push_back("SDL_AUDIODRIVER=" + driver);
    env.push_back("SDL_DISKAUDIOFILE=" + Dir.File("mix.raw"));
    env.insert(env.end(), Extra.begin(), Extra.end());
    return env;
  }

  std::unique_ptr<TProcess> Start(const std::string& driver, std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {GamePath, "--data", Dir.File("pack")};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto game = std::make_unique<TProcess>(argv, Environment(driver), Dir.File("game.out"), Dir.File("game.err"));
    const std::string id = WaitForWindow(*Server, *game, "Vresk 3");
    EXPECT_FALSE(id.empty()) << ReadText(Dir.File("game.err"));
    return game;
  }

  TTempDir Dir;
  std::unique_ptr<TXServer> Server;
  std::vector<std::string> Extra; // more of the game's environment
};

TEST_F(GameSound, SilentBeforeTheClickThenTheShotThenAGrowlFromTheLeft) {
  auto game = Start("disk");
  const std::string mix = Dir.File("mix.raw");
  std::this_thread::sleep_for(1500ms);
  const size_t atClick = FramesWritten(mix);
  ASSERT_GT(atClick, 0u) << "the disk driver wrote nothing: " << ReadText(Dir.File("game.err"));
  Server->Shell("xdotool click 1");
  std::this_thread::sleep_for(1200ms);
  const size_t atWalk = FramesWritten(mix);
  Server->Shell("xdotool keydown w");
  std::this_thread::sleep_for(2000ms);
  Server->Shell("xdotool keyup w");
  std::this_thread::sleep_for(500ms);
  Server->Shell("xdotool key Escape");
  ASSERT_TRUE(game->WaitFor(10s));
  EXPECT_EQ(game->ExitStatus(), 0) << ReadText(Dir.File("game.err"));

  const TMix m = ReadMix(mix);
  ASSERT_GT(m.Frames(), atWalk);
  for (size_t i = 0; i < atClick * 2; ++i) ASSERT_EQ(m.Samples[i], 0) << "sound before the click, at frame " << i / 2;

  // The shot: loud, centred, within a few frames of the game after the click
  // (xdotool, the frame that sees the button, one device block).
  size_t first = atClick;
  while (first < atWalk && std::abs(m.Samples[2 * first]) < 1000) ++first;
  ASSERT_LT(first, atWalk) << "no shot heard after the click";
  const double latency = (first - atClick) / Rate;
  EXPECT_LT(latency, 0.25) << "the shot came " << latency << " s after the click";
  std::printf("shot heard %.3f s after the click\n", latency);
  int16_t peak = 0;
  for (size_t i = first; i < first + 4410; ++i) {
    peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(m.Samples[2 * i])));
    ASSERT_EQ(m.Samples[2 * i], m.Samples[2 * i + 1]) << "the shot is not centred";
  }
  EXPECT_GT(peak, 16000);

  // Walking ahead brings the hunter to the left within notice distance; the
  // footsteps are centred (both channels alike), the growl is louder left.
  double left = 0, right = 0;
  for (size_t i = atWalk; i < m.Frames(); ++i) {
    const double l = m.Samples[2 * i], r = m.Samples[2 * i + 1];
    if (l == r) continue;
    left += l * l;
    right += r * r;
  }
  ASSERT_GT(left + right, 0) << "nothing off centre was heard";
  // Alone the growl would be 4 times as strong on the left (pan -0.72: the
  // far ear at half the gain); the centred footsteps over it make less of it.
  EXPECT_GT(left, 1.5 * right) << "left " << left << " right " << right;
}

// Played with a real device, a recording is the same as without one: it
// replays headless to the game's own dump, and --playdemo plays its sounds.
TEST_F(GameSound, ADemoRecordedWithSoundReplaysAndPlaysItsShot) {
  const std::string demo = Dir.File("shot.demo"), mix = Dir.File("mix.raw");
  {
    auto game = Start("disk", {"--record", demo});
    std::this_thread::sleep_for(1000ms);
    Server->Shell("xdotool click 1");
    std::this_thread::sleep_for(1000ms);
    Server->Shell("xdotool key Escape");
    ASSERT_TRUE(game->WaitFor(10s));
    ASSERT_EQ(game->ExitStatus(), 0) << ReadText(Dir.File("game.err"));
  }
  TProcess sim({SimPath, "--data", Dir.File("pack"), "--demo", demo}, {}, Dir.File("replay"), Dir.File("replay.err"));
  ASSERT_TRUE(sim.WaitFor(60s));
  ASSERT_EQ(sim.ExitStatus(), 0) << ReadText(Dir.File("replay.err"));
  EXPECT_TRUE(ReadText(Dir.File("replay")) == ReadText(demo + ".state")) << "the replay's dump differs";

  fs::remove(mix);
  auto play = Start("disk", {"--playdemo", demo});
  ASSERT_TRUE(play->WaitFor(30s)) << "the playback did not end by itself";
  EXPECT_EQ(play->ExitStatus(), 0) << ReadText(Dir.File("game.err"));
  const TMix m = ReadMix(mix);
  int16_t peak = 0;
  for (int16_t v : m.Samples) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
  EXPECT_GT(peak, 16000) << "no shot in the playback's " << m.Frames() << " frames";
}

TEST_F(GameSound, NoSoundOpensNoDevice) {
  auto game = Start("disk", {"--no-sound"});
  std::this_thread::sleep_for(1000ms);
  EXPECT_FALSE(fs::exists(Dir.File("mix.raw")));
  EXPECT_TRUE(game->Running());
}

TEST_F(GameSound, ADeviceThatCannotOpenIsSaidOnceAndTheGamePlaysOn) {
  // A driver SDL does not have, and ALSA asked for a card that is not there
  // (ALSA's own complaints stay off the game's stderr).
  const struct {
    const char* Driver;
    std::vector<std::string> Env;
  } cases[] = {{"no-such-driver", {}}, {"alsa", {"AUDIODEV=hw:99"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Driver);
    Extra = c.Env;
    auto game = Start(c.Driver);
    std::this_thread::sleep_for(1000ms);
    Server->Shell("xdotool click 1");
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(game->Running());
    Server->Shell("xdotool key Escape");
    ASSERT_TRUE(game->WaitFor(10s));
    EXPECT_EQ(game->ExitStatus(), 0);
    const std::string err = ReadText(Dir.File("game.err"));
    const size_t said = err.find("vresk: no sound: ");
    ASSERT_NE(said, std::string::npos) << err;
    EXPECT_EQ(err.find("vresk: no sound", said + 1), std::string::npos) << err;
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  }
}

} // namespace
