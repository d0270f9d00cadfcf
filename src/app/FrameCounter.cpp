// Frame counter over a sliding second of real (steady) time; it reads no
// game clock, so showing it changes nothing a demo records.
#include "app/FrameCounter.h"

#include <chrono>
#include <cstdio>
#include <deque>

#include "render/Hud.h"

std::string FrameCounterText(int frames, double seconds) {
  char text[64];
  if (frames <= 0 || seconds <= 0) return "fps -";
  const double fps = frames / seconds;
  const double ms = 1000.0 * seconds / frames;
  std::snprintf(text, sizeof text, "%.0f fps %.1f ms", fps, ms);
  return text;
}

void DrawFrameCounter() {
  using Clock = std::chrono::steady_clock;
  static std::deque<Clock::time_point> presented;
  const Clock::time_point now = Clock::now();
  presented.push_back(now);
  while (presented.size() > 1 && now - presented.front() > std::chrono::seconds(1)) presented.pop_front();
  // Intervals between the frames of the last second: one fewer than frames.
  const double span = std::chrono::duration<double>(now - presented.front()).count();
  DrawCornerText(FrameCounterText(static_cast<int>(presented.size()) - 1, span));
}
