// The largest window side the game makes: --window and the simulator's
// --screen take no larger, and a demo whose screen or window records are
// larger is damaged.
#pragma once

#include <cstdint>

constexpr int32_t MaxWindowSide = 16384;
