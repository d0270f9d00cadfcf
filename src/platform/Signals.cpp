// Close on a signal. On POSIX systems the signals are blocked in every thread
// and taken by one thread of their own with sigwait, which may do what a
// handler may not: push a quit event into SDL's queue, which also wakes a
// game waiting for events. On Windows the C runtime runs the handler of a
// console's Ctrl+C on a thread of its own, where the same push is safe.
#include "platform/Signals.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace {
std::atomic<bool> Closing{false};
std::atomic<int> Received{0};

// What a signal does: the first while closing is on asks for the close; any
// other ends the process as the signal would have.
void Take(int sig) {
  if (Closing.load() && Received.load() == 0) {
    Received.store(sig);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) SDL_PushEvent(&quit);
    return;
  }
  std::signal(sig, SIG_DFL);
#ifndef _WIN32
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
#endif
  std::raise(sig);
  std::_Exit(128 + sig);
}

#ifdef _WIN32
void Handler(int sig) {
  std::signal(sig, Handler);
  Take(sig);
}
#endif
} // namespace

void InstallCloseOnSignals() {
#ifndef _WIN32
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  std::thread([set] {
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) == 0) Take(sig);
    }
  }).detach();
#else
  for (int sig : {SIGINT, SIGTERM}) std::signal(sig, Handler);
#endif
}

void SetClosingOnSignals(bool on) { Closing.store(on); }

int CloseSignal() { return Received.load(); }
