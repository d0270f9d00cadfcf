// The per-frame drawing sequence and the GL state its stages hand on.
// The frame loop calls RenderFrame once per frame, right before the swap.
#pragma once

#include <cstdint>

// True selects the literal drawing everywhere: every impostor pass rendered
// the straightforward way, the sky before the map pieces. False (the default)
// lets the frame take the shortcuts that keep every presented pixel: those of
// render/Impostors.h, and OpaqueWorldFirst.
extern bool LiteralFrame;
// The map pieces before the sky, the sky then depth-tested without writing
// depth, so that it is shaded only where no piece covers it. Taken only
// where it gives the same picture: every world and sky texture is one the
// loader found fully opaque, and the whole map lies well inside the sky box.
extern bool OpaqueWorldFirst;
// Frames drawn with the map pieces first, counted for the benchmarks.
extern uint64_t WorldFirstFrames;

void RenderFrame();
