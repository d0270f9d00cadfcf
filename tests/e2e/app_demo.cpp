// Demos and screenshots of the real game: a session driven with xdotool is
// recorded, replayed headless by vresk-sim to the very bytes of the game's
// own state dump, and replayed with drawing to the very pixels of the F12
// screenshot the game took through its SDL window; the same demo plays in
// the window and times itself. A window of its own has the size asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "assets/DataDigest.h"
#include "assets/Picture.h"
#include "support/Processes.h"
#include "support/TempDir.h"
#include "world/DemoFile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The tests here run the built game and simulator as child processes, send their output to files
// in a temporary directory and judge them by exit status and by what those files hold. Tests that
// need a window start an X server of their own, pass its display on through GameEnvironment, wait
// for the window and then type and click with xdotool. A recorded demo and the state dump beside
// it, named as the demo plus ".state", are the reference that replays are compared with. Output is
// read only once the process has ended, except where a message is awaited or a missing window is
// explained.
const std::string GamePath = VRESK_BIN_DIR "/vresk";
const std::string SimPath = VRESK_BIN_DIR "/vresk-sim";


// The environment of one X server, with the settings and screenshots in the
// temporary directory.
std::vector<std::string> GameEnvironment(const TXServer& x, const TTempDir& tmp) {
  std::vector<std::string> env = EnvironmentFor(x.Display);
  // The session test expects its screenshot below this folder, as config/vresk/vresk-..., so a new
  // name here must be changed there too.
  env.push_back("XDG_CONFIG_HOME=" + tmp.File("config"));
  env.push_back("XDG_PICTURES_DIR=");
  return env;
}

// Drops the newlines at the end, takes what follows the last one left and puts a single newline
// back: "a\nb\n\n" gives "b\n", and an empty text gives "\n". A caller that wants a bare path has
// to pop the last character; the comparison with a state dump needs the newline kept, and needs
// the dump to be one line.
std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const size_t nl = t.rfind('\n');
  return (nl == std::string::npos ? t : t.substr(nl + 1)) + "\n";
}

// One recording feeds every later block: its demo, its state dump and its screenshot are the
// expected values. Steps that later ones build on are asserted, so a failed recording ends the
// test rather than causing a row of misleading failures.
TEST(GameDemo, ARecordedSessionReplaysToTheSameStateAndTheSameScreenshot) {
  TXServer x;
  ASSERT_TRUE(x.Ready());
  TTempDir tmp;
  const std::string demo = tmp.File("session.demo");
  const auto env = GameEnvironment(x, tmp);
  {
    TProcess game({GamePath, "--record", demo}, env, tmp.File("out"), tmp.File("err"));
    const std::string id = WaitForWindow(x, game, "Vresk 3");
    ASSERT_FALSE(id.empty()) << ReadText(tmp.File("err"));
    // The pauses from here to Escape add up to 2.9 seconds. The playback check further down
    // expects more than 2.5 seconds, so shortening them means lowering that bound too. Their exact
    // length does not matter to the replays, which are compared with what this very run recorded.
    std::this_thread::sleep_for(500ms);
    x.Shell("xdotool mousemove 900 520");
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool keydown w");
    std::this_thread::sleep_for(800ms);
    x.Shell("xdotool keyup w mousemove 1010 560");
    std::this_thread::sleep_for(200ms);
    x.Shell("xdotool click 1");
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool key F12");
    std::this_thread::sleep_for(300ms);
    x.Shell("xdotool keydown space");
    std::this_thread::sleep_for(100ms);
    x.Shell("xdotool keyup space keydown a");
    std::this_thread::sleep_for(400ms);
    x.Shell("xdotool keyup a key Escape");
    ASSERT_TRUE(game.WaitFor(10s)) << "still running after Escape";
    ASSERT_EQ(game.ExitStatus(), 0) << ReadText(tmp.File("err"));
  }
  const std::string state = ReadText(demo + ".state");
  // Guards the comparisons below: two empty texts would be equal as well.
  ASSERT_GT(state.size(), 100u);
  const std::string shotPath = LastLine(ReadText(tmp.File("out")));
  // rfind with position 0 can match only at the start, so this is a test for the prefix; the time
  // or number that follows in the name is left open.
  ASSERT_EQ(shotPath.rfind(tmp.File("config/vresk/vresk-"), 0), 0u) << "F12 prints the path: " << shotPath;

  // Headless: the same bytes as the game's dump.
  {
    TProcess sim({SimPath, "--demo", demo}, env, tmp.File("replay"), tmp.File("replay.err"));
    ASSERT_TRUE(sim.WaitFor(60s));
    ASSERT_EQ(sim.ExitStatus(), 0) << ReadText(tmp.File("replay.err"));
    // Compared inside EXPECT_TRUE, so that a mismatch prints the message and not both dumps in
    // full.
    EXPECT_TRUE(ReadText(tmp.File("replay")) == state) << "the replay's dump differs from the game's";
  }
  // Drawn: the recorded F12 writes the same picture.
  {
    TProcess sim({SimPath, "--render", "--shots", tmp.File("shots"), "--demo", demo}, env, tmp.File("drawn"),
                 tmp.File("drawn.err"));
    ASSERT_TRUE(sim.WaitFor(120s));
    ASSERT_EQ(sim.ExitStatus(), 0) << ReadText(tmp.File("drawn.err"));
    // The state is looked for in the last line alone, so lines printed ahead of it do not count as
    // a difference.
    EXPECT_TRUE(LastLine(ReadText(tmp.File("drawn"))) == state) << "drawing changed the replayed state";
    std::string simShot;
    // Keeps the last path the iterator gives. The session presses F12 once; with more shots the
    // choice would be arbitrary, since directory order is unspecified.
    for (const auto& e : fs::directory_iterator(tmp.File("shots"))) simShot = e.path().string();
    ASSERT_FALSE(simShot.empty());
    std::string gameShot = shotPath;
    // Takes off the newline that LastLine put back, which is no part of the file name.
    gameShot.pop_back();
    const TPicture a = ReadPicture(gameShot), b = ReadPicture(simShot);
    ASSERT_EQ(a.Width, 1920u);
    ASSERT_EQ(a.Height, 1080u);
    ASSERT_EQ(b.Width, a.Width);
    ASSERT_EQ(b.Height, a.Height);
    EXPECT_TRUE(a.Pixels == b.Pixels) << "the screenshot differs from the replay's picture of the frame";
  }
  // The digest covers the files the game loads: files beside them (a
  // thumbnail cache, a FIFO) change nothing and are never opened; one of
  // the loaded files changed makes it other data.
  {
    // The copy goes into pack/data, while --data is given pack, the folder above it.
    fs::create_directories(tmp.File("pack/data"));
    fs::copy(VRESK_BIN_DIR "/data", tmp.File("pack/data"), fs::copy_options::recursive);
    std::ofstream(tmp.File("pack/data/extra.txt")) << "x";
    std::ofstream(tmp.File("pack/data/Textures/Thumbs.db"));
    // Opening a FIFO for reading blocks until somebody writes to it, so a simulator that opened
    // this one would hang and fail the wait below.
    ASSERT_EQ(::mkfifo(tmp.File("pack/data/Textures/pipe").c_str(), 0600), 0);
    TProcess same({SimPath, "--data", tmp.File("pack"), "--demo", demo}, env, tmp.File("same"), tmp.File("same.err"));
    ASSERT_TRUE(same.WaitFor(60s));
    EXPECT_EQ(same.ExitStatus(), 0) << ReadText(tmp.File("same.err"));
    EXPECT_TRUE(ReadText(tmp.File("same")) == state);
    // One byte more at the end of a map is enough to change the digest. It must be added only
    // after the run above has ended, which needs the map unchanged.
    std::ofstream(tmp.File("pack/data/Maps/E1M1"), std::ios::app) << "x";
    TProcess sim({SimPath, "--data", tmp.File("pack"), "--demo", demo}, env, "/dev/null", tmp.File("other.err"));
    ASSERT_TRUE(sim.WaitFor(30s));
    EXPECT_EQ(sim.ExitStatus(), 1);
    EXPECT_NE(ReadText(tmp.File("other.err")).find("recorded on other data"), std::string::npos);
  }
  // In the window: played at its own pace to its end, and timed.
  {
    // Taken before the process starts, so the time measured includes its start-up; the check is a
    // lower bound only and says nothing about playing too slowly.
    const auto start = Clock::now();
    TProcess play({GamePath, "--playdemo", demo}, env, tmp.File("play"), tmp.File("play.err"));
    ASSERT_TRUE(play.WaitFor(30s)) << "the playback did not end by itself";
    EXPECT_EQ(play.ExitStatus(), 0) << ReadText(tmp.File("play.err"));
    EXPECT_GT(Clock::now() - start, 2500ms) << "played at the recorded pace";
    // A second playback, ended by Escape before the demo is over. It must report the turn it
    // stopped at and still exit with 0.
    TProcess stopped({GamePath, "--playdemo", demo}, env, tmp.File("stopped"), tmp.File("stopped.err"));
    const std::string id = WaitForWindow(x, stopped, "Vresk 3");
    ASSERT_FALSE(id.empty()) << ReadText(tmp.File("stopped.err"));
    x.Shell("xdotool key Escape");
    ASSERT_TRUE(stopped.WaitFor(5s)) << "Escape did not stop the playback";
    EXPECT_EQ(stopped.ExitStatus(), 0);
    EXPECT_EQ(ReadText(tmp.File("stopped")).rfind("demo stopped at turn ", 0), 0u) << ReadText(tmp.File("stopped"));
    TProcess time({GamePath, "--timedemo", demo}, env, tmp.File("time"), tmp.File("time.err"));
    ASSERT_TRUE(time.WaitFor(30s));
    EXPECT_EQ(time.ExitStatus(), 0) << ReadText(tmp.File("time.err"));
    EXPECT_NE(ReadText(tmp.File("time")).find(" frames, "), std::string::npos) << ReadText(tmp.File("time"));
    EXPECT_NE(ReadText(tmp.File("time")).find(" frames per second"), std::string::npos);
  }
}

// A recording session ended from outside after W was held for a while.
// Returns the exit status.
int RecordUntil(const TXServer& x, const TTempDir& tmp, const std::vector<std::string>& args, int sig,
                const std::string& err) {
  const auto env = GameEnvironment(x, tmp);
  TProcess game(args, env, tmp.File("rec.out"), err);
  // The negative results stand for failures of the session itself, -1 for no window and -2 for a
  // game still running 10 seconds after the signal, and match none of the statuses the tests
  // expect.
  if (WaitForWindow(x, game, "Vresk 3").empty()) return -1;
  std::this_thread::sleep_for(500ms);
  x.Shell("xdotool keydown w");
  std::this_thread::sleep_for(700ms);
  // Released before the signal is sent: a key held by xdotool stays down in the X server when the
  // game ends, and the next session on the same server would begin with W pressed.
  x.Shell("xdotool keyup w");
  std::this_thread::sleep_for(200ms);
  ::kill(game.Id(), sig);
  if (!game.WaitFor(10s)) return -2;
  return game.ExitStatus();
}

TEST(GameDemo, ASignalEndsARecordingCleanlyAndAKilledOnePlaysItsWholeTurns) {
  TXServer x;
  ASSERT_TRUE(x.Ready());
  TTempDir tmp;
  const auto env = GameEnvironment(x, tmp);
  const std::string demo = tmp.File("signal.demo");
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    // The second and later record over the first: --force.
    std::vector<std::string> args = {GamePath, "--record", demo};
    if (sig != SIGINT) args.push_back("--force");
    ASSERT_EQ(RecordUntil(x, tmp, args, sig, tmp.File("rec.err")), 0) << ReadText(tmp.File("rec.err"));
    EXPECT_NE(ReadText(tmp.File("rec.err")).find("ended by signal " + std::to_string(sig)), std::string::npos);
    // Finished, with its state dump: the replay reaches the same state.
    TProcess sim({SimPath, "--demo", demo}, env, tmp.File("replay"), tmp.File("replay.err"));
    ASSERT_TRUE(sim.WaitFor(60s));
    ASSERT_EQ(sim.ExitStatus(), 0) << ReadText(tmp.File("replay.err"));
    // A finished recording replays without a word on stderr; the warning about a cut-off one would
    // show up here.
    EXPECT_EQ(ReadText(tmp.File("replay.err")), "");
    EXPECT_TRUE(ReadText(tmp.File("replay")) == ReadText(demo + ".state"));
  }
  // Killed outright: no end record, no state dump. The whole turns play,
  // with a warning naming the last of them, in the simulator and the game.
  const std::string killed = tmp.File("killed.demo");
  // SIGKILL cannot be caught, so the game has no chance to finish the file. The status follows the
  // shell's convention of 128 plus the signal number, here 128 + 9 = 137.
  ASSERT_EQ(RecordUntil(x, tmp, {GamePath, "--record", killed}, SIGKILL, tmp.File("rec.err")), 128 + SIGKILL);
  EXPECT_FALSE(fs::exists(killed + ".state"));
  TProcess sim({SimPath, "--demo", killed}, env, tmp.File("cut"), tmp.File("cut.err"));
  ASSERT_TRUE(sim.WaitFor(60s));
  EXPECT_EQ(sim.ExitStatus(), 0) << ReadText(tmp.File("cut.err"));
  const std::string warning = ReadText(tmp.File("cut.err"));
  // The text is matched only up to the turn number, which depends on how far the game got before
  // it was killed.
  EXPECT_NE(warning.find("vresk-sim: " + killed + ": the recording was cut off (the demo has no end record); it plays "
                         "up to its last whole turn, turn "),
            std::string::npos)
      << warning;
  EXPECT_GT(ReadText(tmp.File("cut")).size(), 100u);
  TProcess time({GamePath, "--timedemo", killed}, env, tmp.File("time"), tmp.File("time.err"));
  ASSERT_TRUE(time.WaitFor(30s));
  EXPECT_EQ(time.ExitStatus(), 0) << ReadText(tmp.File("time.err"));
  EXPECT_NE(ReadText(tmp.File("time.err")).find(killed + ": the recording was cut off"), std::string::npos);
}

TEST(GameDemo, TheFirstWriteErrorOfARecordingIsReportedWhileTheGameRuns) {
  TXServer x;
  ASSERT_TRUE(x.Ready());
  TTempDir tmp;
  // A file size limit of 8 KB with its signal ignored: writes past it fail.
  const std::string demo = tmp.File("full.demo");
  // ulimit -f counts blocks of 512 bytes: 16 x 512 = 8192. An ignored signal stays ignored across
  // exec, so a write past the limit returns an error instead of killing the game. After the
  // script, the arguments become $0 and $1, and exec lets the game take the shell's place, so the
  // process watched is the game itself. The limit holds for each file it writes, stderr included.
  TProcess game({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 16; exec \"$0\" --record \"$1\"", GamePath, demo},
                GameEnvironment(x, tmp), tmp.File("out"), tmp.File("err"));
  ASSERT_FALSE(WaitForWindow(x, game, "Vresk 3").empty()) << ReadText(tmp.File("err"));
  x.Shell("xdotool mousemove 900 500 keydown w");
  // Looks at stderr every 100 ms and stops at the first sight of the message; the 20 seconds are
  // only the limit for a run in which it never comes.
  const auto until = Clock::now() + 20s;
  while (ReadText(tmp.File("err")).find("writing the demo failed") == std::string::npos && Clock::now() < until)
    std::this_thread::sleep_for(100ms);
  // Has to be checked before Escape is sent, or it would say nothing about when the error was
  // reported.
  EXPECT_TRUE(game.Running()) << "reported while the game runs";
  EXPECT_NE(ReadText(tmp.File("err")).find(demo + ": writing the demo failed: File too large; the recording is lost"),
            std::string::npos)
      << ReadText(tmp.File("err"));
  x.Shell("xdotool keyup w key Escape");
  ASSERT_TRUE(game.WaitFor(10s));
  // The player left in the ordinary way, yet the lost recording still makes the exit status 1.
  EXPECT_EQ(game.ExitStatus(), 1);
}

// What is refused before the window opens: no X server is needed.
TEST(GameDemo, RecordAndPlaybackRefuseWhatTheyMustNotWriteOrRead) {
  TTempDir tmp;
  const std::string demo = tmp.File("old.demo");
  {
    TDemo d;
    // TurnStart {0, 0} goes with an empty list of records, while {0, 1} below goes with a single
    // one.
    d.TurnStart = {0, 0};
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before any game is started.
    std::ofstream(demo, std::ios::binary) << DemoBytes(d);
  }
  fs::create_directories(tmp.File("config/vresk"));
  const std::string settings = tmp.File("config/vresk/vresk.cfg");
  std::ofstream(settings) << "sensitivity = 8\n";
  ASSERT_EQ(::mkfifo(tmp.File("fifo").c_str(), 0600), 0);
  fs::create_directories(tmp.File("folder.demo"));
  fs::create_directories(tmp.File("pack/data"));
  fs::copy(VRESK_BIN_DIR "/data", tmp.File("pack/data"), fs::copy_options::recursive);
  const std::string map = tmp.File("pack/data/Maps/E1M1");
  // Kept to show at the end that the refused recording left the map as it was.
  const std::string mapBytes = ReadText(map);
  // Demos a viewer may be given: a screen no window can have, settings that
  // would drive the terminal.
  TDemo bad;
  bad.TurnStart = {0, 1};
  bad.Records.push_back({TDemoTag::Screen, 0, 0, 0, 32767, 32767});
  std::ofstream(tmp.File("screen.demo"), std::ios::binary) << DemoBytes(bad);
  bad.Records.clear();
  bad.TurnStart = {0, 0};
  // With the digest of the build's own data, the refusal expected for this demo concerns its
  // settings and not a recording made on other data.
  bad.Header.DataDigest = DataPackDigest(VRESK_BIN_DIR);
  // The escape and bell characters must come out spelled as \x1b and \x07 in the error, never raw.
  bad.Header.Settings = "\x1b[31mred\a = 1\n";
  std::ofstream(tmp.File("escape.demo"), std::ios::binary) << DemoBytes(bad);

  // Args follow the program's path, and Error is a part of stderr, not all of it. Status is 2 for
  // a command line that makes no sense and 1 for a file or display that is refused. Each row needs
  // at least two arguments, since the trace below prints the first two.
  struct {
    std::vector<std::string> Args;
    int Status;
    std::string Error;
  } cases[] = {
      {{"--record", tmp.File("fifo")}, 1, tmp.File("fifo") + ": not written: it is a FIFO (named pipe)"},
      {{"--record", settings}, 1, settings + ": not overwritten: the existing file is not a demo"},
      {{"--record", tmp.File("folder.demo")}, 1, "it is a directory"},
      {{"--data", tmp.File("pack"), "--record", map}, 1, map + ": not written: it is inside the data pack"},
      {{"--record", demo}, 1, demo + ": there is a demo there already; add --force to record over it"},
      {{"--record", demo, "--force"}, 1, "cannot start the video system"},
      {{"--playdemo", "--version"}, 2, "--playdemo needs a file name, not the option --version"},
      {{"--timedemo", "--force"}, 2, "--timedemo needs a file name, not the option --force"},
      {{"--playdemo", tmp.File("fifo")}, 1, tmp.File("fifo") + ": not a demo file: it is a FIFO (named pipe)"},
      {{"--playdemo", tmp.File("folder.demo")}, 1, tmp.File("folder.demo") + ": not a demo file: it is a directory"},
      {{"--playdemo", tmp.File("none.demo")}, 1, tmp.File("none.demo") + ": no such demo file"},
      {{"--playdemo", tmp.File("screen.demo")}, 1, "damaged demo: screen size 32767 x 32767"},
      {{"--playdemo", tmp.File("escape.demo")}, 1, "unknown key '\\x1b[31mred\\x07'"},
  };
  // No display: the last of the accepted ones stops at the window.
  auto env = EnvironmentFor("");
  // Must be the folder that holds the vresk.cfg written above. GameEnvironment is no help here, as
  // it takes an X server.
  env.push_back("XDG_CONFIG_HOME=" + tmp.File("config"));
  for (const auto& c : cases) {
    std::vector<std::string> args = {GamePath};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(args[1] + " " + args[2]);
    TProcess game(args, env, tmp.File("out"), tmp.File("err"));
    ASSERT_TRUE(game.WaitFor(10s)) << "still running";
    EXPECT_EQ(game.ExitStatus(), c.Status);
    EXPECT_NE(ReadText(tmp.File("err")).find(c.Error), std::string::npos) << ReadText(tmp.File("err"));
    // Checked for every case, so that no error message carries a raw escape character to the
    // terminal.
    EXPECT_EQ(ReadText(tmp.File("err")).find('\x1b'), std::string::npos);
  }
  EXPECT_EQ(ReadText(settings), "sensitivity = 8\n");
  EXPECT_TRUE(ReadText(map) == mapBytes);
  // The demo was the target of two cases, one of them with --force; as that run fails at the video
  // system, the file must still begin as a demo.
  EXPECT_EQ(ReadText(demo).rfind("VRESKDEM", 0), 0u);
}

TEST(GameOptions, AWindowOfItsOwnHasTheSizeAskedForAndTheViewFollows) {
  TXServer x;
  ASSERT_TRUE(x.Ready());
  TTempDir tmp;
  const auto env = GameEnvironment(x, tmp);
  TProcess game({GamePath, "--window", "800x600", "--show-fps"}, env, tmp.File("out"), tmp.File("err"));
  const std::string id = WaitForWindow(x, game, "Vresk 3");
  ASSERT_FALSE(id.empty()) << ReadText(tmp.File("err"));
  // Gives the game time to draw for a while, so that the counter has frames to count before the
  // screenshot.
  std::this_thread::sleep_for(1500ms);
  const std::string geometry = x.Shell("xdotool getwindowgeometry " + id);
  EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
  x.Shell("xdotool key F12");
  std::this_thread::sleep_for(500ms);
  x.Shell("xdotool key Escape");
  ASSERT_TRUE(game.WaitFor(10s));
  EXPECT_EQ(game.ExitStatus(), 0) << ReadText(tmp.File("err"));
  std::string shot = LastLine(ReadText(tmp.File("out")));
  shot.pop_back();
  const TPicture p = ReadPicture(shot);
  EXPECT_EQ(p.Width, 800u);
  EXPECT_EQ(p.Height, 600u);
  // The frame counter stands in the top-right corner in yellow.
  int yellow = 0;
  // With the bottom row first, the top 40 rows of the picture are the last in memory: y runs from
  // 560 to 599, and xx covers the rightmost 200 columns.
  for (uint32_t y = p.Height - 40; y < p.Height; ++y) // rows bottom first
    for (uint32_t xx = 600; xx < 800; ++xx) {
      // Four bytes to a pixel: y = 560 and xx = 600 give (560 x 800 + 600) x 4 = byte 1794400.
      const uint8_t* c = &p.Pixels[(y * p.Width + xx) * 4];
      // Red and green high with blue low is yellow; each such pixel adds one.
      yellow += c[0] > 200 && c[1] > 200 && c[2] < 60;
    }
  EXPECT_GT(yellow, 20) << "no frame counter in the corner";

  struct {
    std::vector<std::string> Args;
    int Status;
    const char* Message;
  } bad[] = {
      {{GamePath, "--window", "800"}, 2,
       "vresk: --window: bad value '800' for window (WxH, at least 320x240, e.g. 1280x720)\n"},
      {{GamePath, "--display", "3"}, 2,
       "vresk: --display 3: there is no such display (this desktop has 1 display, number 0)\n"},
      {{GamePath, "--playdemo", tmp.File("none.demo")}, 1, "none.demo: no such demo file\n"},
  };
  for (const auto& c : bad) {
    TProcess p(c.Args, env, "/dev/null", tmp.File("bad.err"));
    ASSERT_TRUE(p.WaitFor(10s)) << c.Message;
    EXPECT_EQ(p.ExitStatus(), c.Status) << c.Message;
    const std::string err = ReadText(tmp.File("bad.err"));
    EXPECT_NE(err.find(c.Message), std::string::npos) << err;
  }
}

TEST(GameOptions, AltEnterSwitchesTheWindowModeAndMaxFpsCapsTheFrames) {
  TXServer x;
  ASSERT_TRUE(x.Ready());
  TTempDir tmp;
  const auto env = GameEnvironment(x, tmp);
  const std::string demo = tmp.File("capped.demo");
  // Started before the game is, so the time used for the frame limit below is longer than the play
  // itself and start-up can only loosen the limit.
  const auto started = std::chrono::steady_clock::now();
  TProcess game({GamePath, "--max-fps", "20", "--record", demo}, env, tmp.File("out"), tmp.File("err"));
  const std::string id = WaitForWindow(x, game, "Vresk 3");
  ASSERT_FALSE(id.empty()) << ReadText(tmp.File("err"));
  // Asks xdotool afresh at each call, so a failure message shows the size at that moment.
  auto geometry = [&] { return x.Shell("xdotool getwindowgeometry " + id); };
  // The switch takes a few frames; on a busy machine (or under the
  // sanitizers) a frame can take long: wait for it rather than a fixed time.
  auto becomes = [&](const std::string& size) {
    // Asks every 50 ms and returns at the first match; false means that the size did not appear
    // within 10 seconds.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      if (geometry().find("Geometry: " + size) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  // Each size is awaited before the next key press, so that every Alt+Enter starts from a known
  // mode and two presses cannot run into each other.
  EXPECT_TRUE(becomes("1920x1080")) << geometry();
  x.Shell("xdotool key alt+Return");
  EXPECT_TRUE(becomes("1280x720")) << geometry();
  x.Shell("xdotool key alt+Return");
  EXPECT_TRUE(becomes("1920x1080")) << geometry();
  std::this_thread::sleep_for(1000ms);
  x.Shell("xdotool key Escape");
  ASSERT_TRUE(game.WaitFor(10s));
  EXPECT_EQ(game.ExitStatus(), 0) << ReadText(tmp.File("err"));
  // At least a second of play, at most 20 frames a second (plus the turns
  // in which the window was switched).
  const TDemo d = ReadDemo(demo);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The second of play above makes about 20 turns at the cap; asking for more than 10 leaves room
  // for a slow machine.
  EXPECT_GT(d.TurnStart.size(), 10u);
  // For a run of 5 seconds the limit is 20 x 5 + 10 = 110 turns; without the cap a fast machine
  // would pass it.
  EXPECT_LT(static_cast<double>(d.TurnStart.size()), 20 * seconds + 10);
}

} // namespace
