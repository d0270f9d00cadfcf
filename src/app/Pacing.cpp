// Sleeping between frames, on the steady clock; the game's own clock reads
// the time afterwards as it always does.
#include "app/Pacing.h"

#include <algorithm>
#include <thread>

#include "platform/Demo.h"

void PaceFrame(int32_t maxFps) {
  if (maxFps <= 0) return;
  using Clock = std::chrono::steady_clock;
  static Clock::time_point next;
  const auto period = std::chrono::nanoseconds(1000000000LL / maxFps);
  const Clock::time_point now = Clock::now();
  if (next > now) std::this_thread::sleep_until(next);
  // A frame that ran late starts the schedule afresh instead of being
  // followed by a burst of unpaced frames.
  next = std::max(next, now) + period;
}

void TPlaybackPace::BeforeTurn() {
  int64_t counter = 0, frequency = 0;
  if (!Player || !Player->TurnMoment(Player->TurnIndex(), counter, frequency)) return;
  const auto now = std::chrono::steady_clock::now();
  if (!Started) {
    Started = true;
    FirstCounter = counter;
    FirstReal = now;
    return;
  }
  // In long double: the readings come from the demo, whatever it says.
  const long double recorded = (static_cast<long double>(counter) - static_cast<long double>(FirstCounter)) /
                               static_cast<long double>(frequency);
  const long double ahead = recorded - std::chrono::duration<long double>(now - FirstReal).count();
  // Never more than a second at once: a recording paused for long is not
  // worth watching in full.
  if (ahead > 0)
    std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(std::min<long double>(ahead, 1)))));
}
