// Child processes and private X servers for the tests that run the built
// programs from the outside (the game shell and play-through tests).
#pragma once

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// The whole contents of a text file, or "" when it cannot be read.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// This process's environment pointed at one X display, with nothing left
// over that would send SDL elsewhere. An empty display names none.
inline std::vector<std::string> EnvironmentFor(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 &&
        std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 && std::strncmp(*e, "XAUTHORITY=", 11) != 0)
      env.push_back(*e);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  env.push_back("SDL_VIDEODRIVER=x11");
  return env;
}

// A child process with its output sent to files, ended at destruction
// unless it has ended by itself. extraFd, when given, becomes its fd 3.
class TProcess {
public:
  TProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
           const std::string& err, int extraFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawnp(&Pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;
  ~TProcess() { Kill(); }

  bool Started() const { return Pid > 0; }
  pid_t Id() const { return Pid; }
  bool Running() { return Started() && !Poll(); }

  // Waits up to the time-out; true once the process has ended.
  bool WaitFor(std::chrono::milliseconds timeout) {
    using namespace std::chrono_literals;
    if (!Started()) return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!Poll()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  // The exit code, 128 + the signal for a killed process, -1 while running.
  int ExitStatus() const {
    if (!Reaped) return -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  }

  // Asks politely first, so that an X server can tidy up its lock files.
  void Kill() {
    using namespace std::chrono_literals;
    if (!Started() || Reaped) return;
    ::kill(Pid, SIGTERM);
    if (!WaitFor(2000ms)) {
      ::kill(Pid, SIGKILL);
      WaitFor(2000ms);
    }
  }

private:
  // waitpid on a pid of -1 would reap any child at all, hence the guard.
  bool Poll() {
    if (Reaped || !Started()) return Reaped;
    if (::waitpid(Pid, &Status, WNOHANG) == Pid) Reaped = true;
    return Reaped;
  }
  pid_t Pid = -1;
  int Status = 0;
  bool Reaped = false;
};

// Xvfb (1920 x 1080, depth 24, black root) on a free display number of its
// own, so that tests may run side by side without sharing a screen, focus
// or pointer. The server reports its number through a pipe (-displayfd).
class TXServer {
public:
  explicit TXServer(const std::string& log = "/dev/null") {
    using namespace std::chrono_literals;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    Server = std::make_unique<TProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                                 "-noreset", "-br"},
        EnvironmentFor(""), "/dev/null", log, fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until && number.find('\n') == std::string::npos) {
      if (::poll(&p, 1, 100) <= 0) continue;
      char c[32];
      ssize_t n = ::read(fds[0], c, sizeof c);
      if (n <= 0) break;
      number.append(c, static_cast<size_t>(n));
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
  std::unique_ptr<TProcess> Server;
};

// Polls until a viewable window of that title is on the server (its id), or
// the process has ended or 20 s have passed (empty).
inline std::string WaitForWindow(const TXServer& x, TProcess& game, const std::string& title) {
  using namespace std::chrono_literals;
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < until && game.Running()) {
    std::string id = x.WindowNamed(title);
    if (!id.empty() && x.Shell("xwininfo -id " + id).find("IsViewable") != std::string::npos) return id;
    std::this_thread::sleep_for(50ms);
  }
  return "";
}
