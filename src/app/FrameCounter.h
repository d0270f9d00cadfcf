// The frame counter: frames per second and frame time over the last second
// of real time, drawn in the top-right corner after the overlay. --show-fps
// or F11 turns it on (Shell.ShowFrameCounter); FrameLoop draws it before presenting.
#pragma once

#include <string>

// Counts one presented frame at the present moment and draws the counter.
void DrawFrameCounter();
// The counter's text for a number of frames over a span of seconds.
std::string FrameCounterText(int frames, double seconds);
