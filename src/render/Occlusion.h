// What the map pieces hide in this frame's main view: a coarse grid over the
// screen that holds, for each cell that some piece's triangle covers whole,
// a depth that every presented pixel of the cell is certain to be nearer
// than. Whatever lies farther than that in every cell it can reach puts no
// fragment through the depth test, so it can be left out without changing a
// pixel: map pieces, plants, decorations and the impostor passes of
// monsters and gores.
//
// Every bound is widened far beyond the rounding of the driver's
// single-precision transform, its snapping of corners to the sub-pixel grid
// and its interpolation of depth; a triangle that reaches behind the near
// plane or past the far plane covers nothing, and a box that reaches behind
// the near plane is never hidden.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// RenderFrame builds it first thing in a frame that draws the map before
// the sky (the pieces opaque and well inside the sky box), with the main
// view's camera; outside such a frame nothing is hidden.
void BuildOcclusion(bool worldFirst);
void ClearOcclusion();
bool OcclusionReady();

// The clip matrix of the main view (column by column as GL stores it),
// valid while OcclusionReady().
const double* OcclusionClip();

// Whether the map piece at this index of GameMap->Objects lies behind the
// map everywhere it could show.
bool MapPieceHidden(size_t index);
// Whether every point of the box lo .. hi, taken through the clip matrix m,
// lies behind the map (or outside the view) wherever it could show.
bool BoxHidden(const double m[16], const double lo[3], const double hi[3]);

// What was left out since the counts were last reset (for the tests and the
// benchmarks).
struct TOcclusionCounts {
  uint64_t Frames = 0, Pieces = 0, Scenery = 0, Impostors = 0;
};
extern TOcclusionCounts OcclusionCounts;
