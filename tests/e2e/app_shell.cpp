// The built game's shell from the outside: started in an X server of its own,
// it covers the screen and ends with status 0 on Escape; without its data it
// reports the error on stderr and in a dialog, and ends with a non-zero status
// once the dialog is answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string GamePath = VRESK_BIN_DIR "/vresk";

std::vector<std::string> EnvironmentWith(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
        entry.rfind("XAUTHORITY=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("SDL_VIDEODRIVER=x11");
  return env;
}

// A child process; killed at the end unless it has ended by itself.
class TChild {
public:
  TChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
         const std::string& errFile, int extraFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawnp(&Pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TChild() {
    if (Pid > 0 && !Ended) {
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, &Status, 0);
    }
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  bool Started() const { return Pid > 0; }
  bool Running() {
    if (Pid <= 0 || Ended) return false;
    if (::waitpid(Pid, &Status, WNOHANG) == Pid) Ended = true;
    return !Ended;
  }
  // Waits for the end; false when the process is still running after timeout.
  bool WaitForEnd(std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (Running()) {
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(10ms);
    }
    return Ended;
  }
  int ExitStatus() const { return Ended && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1; }
  pid_t Pid = -1;

private:
  bool Ended = false;
  int Status = 0;
};

// Xvfb on a free display number of its own, so that tests do not share
// keyboard focus or screen contents.
class TXServer {
public:
  TXServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    Server = std::make_unique<TChild>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"},
        EnvironmentWith(""), "/dev/null", fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto until = Clock::now() + 10s;
    while (Clock::now() < until && number.find('\n') == std::string::npos) {
      if (::poll(&p, 1, 100) > 0) {
        char c[16];
        ssize_t n = ::read(fds[0], c, sizeof c);
        if (n <= 0) break;
        number.append(c, static_cast<size_t>(n));
      }
    }
    ::close(fds[0]);
    if (number.find('\n') != std::string::npos) Display = ":" + number.substr(0, number.find('\n'));
  }
  bool Ready() const { return !Display.empty(); }

  // Runs a shell command against this server and returns its output.
  std::string Shell(const std::string& command) const {
    std::string out;
    if (FILE* p = ::popen(("DISPLAY=" + Display + " " + command + " 2>/dev/null").c_str(), "r")) {
      std::array<char, 512> buffer{};
      while (std::fgets(buffer.data(), buffer.size(), p)) out += buffer.data();
      ::pclose(p);
    }
    return out;
  }

  // The id of a top-level window with exactly this title, or "" when there
  // is none yet. xwininfo reads both kinds of title property SDL sets.
  std::string WindowNamed(const std::string& title) const {
    std::istringstream lines(Shell("xwininfo -root -children"));
    for (std::string line; std::getline(lines, line);)
      if (line.find("\"" + title + "\"") != std::string::npos) {
        std::istringstream words(line);
        std::string id;
        words >> id;
        return id;
      }
    return "";
  }

  std::string Display;

private:
  std::unique_ptr<TChild> Server;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Polls until the window appears or the process ends.
std::string WaitForWindow(const TXServer& x, TChild& game, const std::string& title) {
  const auto until = Clock::now() + 20s;
  while (Clock::now() < until && game.Running()) {
    std::string id = x.WindowNamed(title);
    if (!id.empty() && x.Shell("xwininfo -id " + id).find("IsViewable") != std::string::npos) return id;
    std::this_thread::sleep_for(50ms);
  }
  return "";
}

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
    TChild game({GamePath}, EnvironmentWith(x.Display), tmp.File("stderr"));
    ASSERT_TRUE(game.Started());
    const std::string id = WaitForWindow(x, game, "Vresk 3");
    ASSERT_FALSE(id.empty()) << "no game window; stderr: " << ReadFile(tmp.File("stderr"));

    const std::string info = x.Shell("xwininfo -id " + id);
    EXPECT_NE(info.find("Absolute upper-left X:  0\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left Y:  0\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Width: 1920\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 1080\n"), std::string::npos) << info;

    // Frames run for a while; the game is still up.
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(game.Running()) << "stderr: " << ReadFile(tmp.File("stderr"));

    x.Shell(std::string("xdotool ") + c.Keys);
    const bool ended = game.WaitForEnd(3s);
    x.Shell("xdotool keyup w keyup Shift_L");
    ASSERT_TRUE(ended) << "still running after Escape";
    EXPECT_EQ(game.ExitStatus(), 0) << "stderr: " << ReadFile(tmp.File("stderr"));
  }
}

TEST(GameShell, WithoutDataTheErrorIsReportedAndAnsweringTheDialogEndsWithFailure) {
  TXServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  TTempDir tmp;
  const std::string copy = tmp.File("vresk");
  fs::copy_file(GamePath, copy);
  TChild game({copy}, EnvironmentWith(x.Display), tmp.File("stderr"));
  ASSERT_TRUE(game.Started());

  const std::string dialog = WaitForWindow(x, game, "Vresk Remake");
  ASSERT_FALSE(dialog.empty()) << "no error dialog; stderr: " << ReadFile(tmp.File("stderr"));
  const std::string err = ReadFile(tmp.File("stderr"));
  EXPECT_EQ(err.rfind("vresk: ", 0), 0u) << err;
  EXPECT_NE(err.find("data"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  // Return picks the default button, which ends the program.
  x.Shell("xdotool windowfocus --sync " + dialog + " key Return");
  ASSERT_TRUE(game.WaitForEnd(5s)) << "still running after the dialog was answered";
  EXPECT_NE(game.ExitStatus(), 0);
}

TEST(GameShell, GoingOnAfterTheErrorLeavesAWindowThatStillClosesOnEscape) {
  TXServer x;
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  TTempDir tmp;
  const std::string copy = tmp.File("vresk");
  fs::copy_file(GamePath, copy);
  TChild game({copy}, EnvironmentWith(x.Display), tmp.File("stderr"));
  const std::string dialog = WaitForWindow(x, game, "Vresk Remake");
  ASSERT_FALSE(dialog.empty()) << "no error dialog; stderr: " << ReadFile(tmp.File("stderr"));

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

  const auto until = Clock::now() + 5s;
  while (Clock::now() < until && !x.WindowNamed("Vresk Remake").empty()) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(game.Running()) << "going on ended the program";
  const std::string id = WaitForWindow(x, game, "Vresk 3");
  ASSERT_FALSE(id.empty());

  x.Shell("xdotool windowfocus --sync " + id + " key Escape");
  ASSERT_TRUE(game.WaitForEnd(3s)) << "still running after Escape";
  EXPECT_EQ(game.ExitStatus(), 0);
}

} // namespace
