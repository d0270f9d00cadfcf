// Finds faces of different pieces that lie in one plane, look the same way and
// overlap, but are drawn differently: the depth buffer cannot order them, so
// the picture flickers between the two. Used by vresk-mapc to warn and by the
// default level's test to refuse them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/Map.h"

struct TCoplanarOverlap {
  int32_t PieceA = 0, PieceB = 0; // PieceA < PieceB
  int LineA = 0, LineB = 0;       // source lines of the pieces, 0 when not known
  TGLVectord3 Normal;             // the way both faces look
  double Offset = 0;              // the plane: Normal . p = Offset
  TGLVectord3 At;                 // the middle of the overlap
  double Area = 0;                // of the overlap, summed over the faces' triangles
};

// Faces count as one plane when their normals agree within 1e-4 and their
// planes lie within 1e-3 of each other (nearer than the depth buffer tells
// apart at a few tens of units). Two faces drawn differently are those of
// another texture, colour, or texture coordinates (beyond whole repeats).
// Faces back to back, as between two solids that touch, are hidden between
// them and are not reported. One entry per pair of pieces and plane.
std::vector<TCoplanarOverlap> FindCoplanarOverlaps(const TMap& map);

// The source line of every piece of a level text, in piece order, as the
// compiler emits them (a block makes two pieces, its sides only when any are
// left). Comments and blank lines make none.
std::vector<int> PieceSourceLines(const std::string& text);

// Fills LineA and LineB from the level text when its pieces match the map's.
void AttachSourceLines(std::vector<TCoplanarOverlap>& found, const TMap& map, const std::string& text);

// "FILE:1029 and FILE:1070: faces in the plane z = -6 overlap (area 5 about
// -22.5 2.5 -6) but are drawn differently (pieces 812 and 905)".
std::string DescribeOverlap(const TCoplanarOverlap& o, const std::string& file);
