// The pace of the frames: --max-fps sleeps between frames, --playdemo plays
// each turn at the moment it was recorded. Neither changes what a frame
// computes: they only wait before it.
#pragma once

#include <chrono>
#include <cstdint>

class TDemoPlayer;

// Frame pacing for --max-fps: sleeps until 1/MaxFps after the previous frame.
void PaceFrame(int32_t maxFps);

// Real-time pacing of --playdemo: each turn starts when as much time has
// passed since the first as had passed when it was recorded.
class TPlaybackPace {
public:
  explicit TPlaybackPace(TDemoPlayer* player) : Player(player) {}
  void BeforeTurn();

private:
  TDemoPlayer* Player;
  bool Started = false;
  int64_t FirstCounter = 0;
  std::chrono::steady_clock::time_point FirstReal;
};
