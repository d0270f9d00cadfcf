// The per-frame drawing sequence and the GL state its stages hand on.
// The frame loop calls RenderFrame once per frame, right before the swap.
#pragma once

#include <cstdint>

#include "render/Shortcuts.h"

// Frames drawn with the map pieces first, counted for the benchmarks.
extern uint64_t WorldFirstFrames;

void RenderFrame();
