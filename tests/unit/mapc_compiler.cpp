// The map language compiler: what the statements build (pieces, texture
// coordinates, entities, exact raw meshes) and that bad lines are refused
// with the file and line named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "mapc/MapCompiler.h"
#include "support/TempDir.h"
#include "world/DataError.h"
#include "world/Writers.h"

namespace {

TGLVectord3 Sub(TGLVectord3 a, TGLVectord3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
// The order of the arguments decides the sign: X cross Y gives +Z. For corners P0, P1, P2 the
// product of P1 - P0 and P2 - P0 points to the side from which they run counter-clockwise, which
// the box test uses to tell outside from inside.
TGLVectord3 Cross(TGLVectord3 a, TGLVectord3 b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

// P[k] and T[k] belong to the same corner k, although a face indexes positions and texture
// coordinates separately.
struct TCorners {
  TGLVectord3 P[3];
  TGLVectord2 T[3];
};
// Reads frame 0 and indexes without range checks, so the piece needs at least one frame and faces
// whose indices are valid.
TCorners Corners(const TObjekt& o, const TFace& f) {
  const auto& v = o.Frames[0];
  return {{v[f.V0], v[f.V1], v[f.V2]}, {o.TexCoords[f.T0], o.TexCoords[f.T1], o.TexCoords[f.T2]}};
}

// Heights of the faces of a piece right under (x, z), found by barycentric
// interpolation over the faces that are not vertical.
std::vector<double> HeightsAt(const TObjekt& o, double x, double z) {
  std::vector<double> out;
  for (const TFace& f : o.Faces) {
    TCorners c = Corners(o, f);
    // Twice the signed area of the face seen from above. It is zero for a vertical face, which has
    // no single height at a point and would make the divisions below divide by zero.
    double d = (c.P[1].Z - c.P[2].Z) * (c.P[0].X - c.P[2].X) + (c.P[2].X - c.P[1].X) * (c.P[0].Z - c.P[2].Z);
    if (std::fabs(d) < 1e-12) continue;
    double a = ((c.P[1].Z - c.P[2].Z) * (x - c.P[2].X) + (c.P[2].X - c.P[1].X) * (z - c.P[2].Z)) / d;
    double b = ((c.P[2].Z - c.P[0].Z) * (x - c.P[2].X) + (c.P[0].X - c.P[2].X) * (z - c.P[2].Z)) / d;
    double g = 1 - a - b;
    // A negative weight means the point lies outside the face. The small tolerance keeps points on
    // an edge, so a point on the edge shared by two faces yields its height twice; callers that
    // count heights must sample away from such edges.
    if (a < -1e-9 || b < -1e-9 || g < -1e-9) continue;
    out.push_back(a * c.P[0].Y + b * c.P[1].Y + g * c.P[2].Y);
  }
  // Ascending order lets callers take h[0] as the lower surface and h[1] as the upper one,
  // whatever the order of the faces.
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace

TEST(MapCompiler, SmallLevelBuildsItsPiecesAndEntities) {
  const TMap map = CompileMapText(R"(# a room
define warm 0.9 0.8 0.7
set tex 1 kind 3 color warm scale 2
floor -4 -4 4 4 0
box 1 0 1  2 3 2  kind 2 tex 2 color 0.5 0.5 0.5
set offset 10 0 0
wall -1 0 1 0  0 0.15  kind 2
block 0 0 0  1 0.3 1  sidetex 5
monster 2  0 0 -3  rot 45
plant 1  1 0 1  rot 10 20 30 scale 2
deco 0  -2 0 0  scale 1 2 3
)",
                                  "room.vmap");
  // Four shape statements give five pieces because the block is split in two. The assertion stops
  // the test here on a mismatch, before the indexing below could run past the list.
  ASSERT_EQ(map.ObjectCount(), 5);
  const TObjekt& floor = *map.Objects[0];
  EXPECT_EQ(floor.TextureIndex, 1);
  EXPECT_EQ(floor.PieceKind, 3);
  EXPECT_DOUBLE_EQ(floor.Color.X, 0.9);
  EXPECT_EQ(floor.FrameCount(), 1);
  EXPECT_EQ(floor.FaceCount(), 2);

  const TObjekt& box = *map.Objects[1];
  // Options on the statement's own line win over the defaults from set: texture 2 and kind 2 here
  // instead of 1 and 3.
  EXPECT_EQ(box.TextureIndex, 2);
  EXPECT_EQ(box.PieceKind, 2);
  EXPECT_DOUBLE_EQ(box.Color.Y, 0.5);

  // The offset moves what follows it: the wall and the block, not the box.
  const TObjekt& wall = *map.Objects[2];
  EXPECT_EQ(wall.PieceKind, 2);
  for (const TGLVectord3& v : wall.Frames[0]) {
    // The wall runs from x = -1 to 1, so with the offset of 10 it must lie between 9 and 11.
    EXPECT_GE(v.X, 9);
    EXPECT_LE(v.Y, 0.15);
  }
  // A block is a floor top and a wall of sides.
  EXPECT_EQ(map.Objects[3]->PieceKind, 3);
  // The top keeps the default texture 1, while sidetex reaches the sides only.
  EXPECT_EQ(map.Objects[3]->TextureIndex, 1);
  EXPECT_EQ(map.Objects[4]->PieceKind, 2);
  EXPECT_EQ(map.Objects[4]->TextureIndex, 5);
  EXPECT_EQ(map.Objects[4]->FaceCount(), 10); // four sides and the bottom

  ASSERT_EQ(map.Monsters.size(), 1u);
  EXPECT_EQ(map.Monsters[0]->Kind, 2);
  // Entities are moved by the offset too: x = 0 in the source becomes 10.
  EXPECT_DOUBLE_EQ(map.Monsters[0]->Position.X, 10);
  EXPECT_DOUBLE_EQ(map.Monsters[0]->Position.Z, -3);
  // A single number after rot turns about Y; three numbers, as for the plant below, fill X, Y and
  // Z.
  EXPECT_DOUBLE_EQ(map.Monsters[0]->Rotation.Y, 45);
  EXPECT_DOUBLE_EQ(map.Monsters[0]->Scale.X, 1);
  ASSERT_EQ(map.Plants.size(), 1u);
  EXPECT_DOUBLE_EQ(map.Plants[0]->Rotation.Z, 30);
  // A single scale number applies to Y as well, whereas the deco gives each axis its own.
  EXPECT_DOUBLE_EQ(map.Plants[0]->Scale.Y, 2);
  ASSERT_EQ(map.Decos.size(), 1u);
  EXPECT_DOUBLE_EQ(map.Decos[0]->Scale.Z, 3);
}

TEST(MapCompiler, BoxIsClosedFacesOutwardAndTilesByWorldPosition) {
  const TMap map = CompileMapText("box 2 0 -3  4 1 -2  scale 2\n", "b.vmap");
  const TObjekt& box = *map.Objects[0];
  // The six sides share 8 corner positions, but each side has 4 texture coordinates of its own,
  // hence 24, and two triangles, hence 12 faces.
  EXPECT_EQ(box.VertexCount(), 8);
  EXPECT_EQ(box.FaceCount(), 12);
  EXPECT_EQ(box.TexCoordCount(), 24);
  const TGLVectord3 centre{3, 0.5, -2.5};
  int up = 0;
  for (const TFace& f : box.Faces) {
    TCorners c = Corners(box, f);
    TGLVectord3 n = Cross(Sub(c.P[1], c.P[0]), Sub(c.P[2], c.P[0]));
    TGLVectord3 out = Sub(c.P[0], centre);
    // The box is convex, so the vector from its centre to any corner of a face has a positive part
    // along that face's outward normal. A reversed winding flips the sign.
    EXPECT_GT(n.X * out.X + n.Y * out.Y + n.Z * out.Z, 0) << "a face turned inwards";
    for (int k = 0; k < 3; ++k) {
      if (n.Y > 0) {
        // Top: u = x / scale, v = -z / scale.
        EXPECT_DOUBLE_EQ(c.T[k].U, c.P[k].X / 2);
        // With scale 2 the corner (4, 1, -3) gets u = 2 and v = 1.5. The coordinates come from the
        // world position, not from the box's own corner at x = 2.
        EXPECT_DOUBLE_EQ(c.T[k].V, -c.P[k].Z / 2);
      } else if (n.Y == 0) {
        // Comparing n.Y with exactly 0 works because the walls are axis-aligned, which makes both
        // products in that component zero. Faces of the bottom have n.Y below 0 and match neither
        // branch.
        EXPECT_DOUBLE_EQ(c.T[k].V, c.P[k].Y / 2); // walls: v follows the height
      }
    }
    if (n.Y > 0) ++up;
  }
  EXPECT_EQ(up, 2);
  // Skipping two of the six sides leaves four, at two triangles each.
  EXPECT_EQ(CompileMapText("box 0 0 0 1 1 1 skip +y,-y\n", "b.vmap").Objects[0]->FaceCount(), 8);
}

TEST(MapCompiler, StepsRiseEvenlyOverAHiddenCatchSlope) {
  const TMap map = CompileMapText("steps -1 0 -6  1 1.2 0  up -z count 8 kind 3\n", "s.vmap");
  const TObjekt& flight = *map.Objects[0];
  EXPECT_EQ(flight.PieceKind, 3);
  // Climbing towards -z: tread i (0 at z = 0) lies at 0.15 (i + 1), and below
  // it the slope runs 0.1 under the line from the foot to the top.
  for (int i = 0; i < 8; ++i) {
    // The middle of tread i: a run of 6 over 8 steps makes each tread 0.75 deep. Sampling at x =
    // 0.3 rather than 0 avoids the tread's centre, where a diagonal between its two triangles
    // would be counted twice.
    double z = -0.75 * i - 0.375;
    std::vector<double> h = HeightsAt(flight, 0.3, z);
    // Just the tread and the slope may answer; the risers are vertical and HeightsAt leaves them
    // out.
    ASSERT_EQ(h.size(), 2u) << "at z " << z;
    EXPECT_NEAR(h[1], 0.15 * (i + 1), 1e-12);
    // At i = 0, z is -0.375 and the slope lies at 1.2 * 0.0625 - 0.1 = -0.025, under the tread at
    // 0.15.
    EXPECT_NEAR(h[0], 1.2 * (-z / 6) - 0.1, 1e-12);
  }
  const TMap ramp = CompileMapText("ramp 0 0 0  4 2 1  up +x\n", "r.vmap");
  std::vector<double> h = HeightsAt(*ramp.Objects[0], 3, 0.5);
  ASSERT_EQ(h.size(), 2u);
  // Three quarters of the way along a rise of 2 is 1.5; the underside follows 0.1 lower.
  EXPECT_NEAR(h[1], 1.5, 1e-12);
  EXPECT_NEAR(h[0], 1.4, 1e-12);
}

TEST(MapCompiler, RawMeshKeepsEveryValueExactly) {
  // The offset is set on purpose: a raw mesh must ignore it, or every vertex below would come out
  // changed.
  const TMap map = CompileMapText(R"(set offset 5 5 5
mesh tex 7 kind 9 color 0x1.999999999999ap-4 1 0
v -0.0 0x1.fffffffffffffp+1023 0.10000000000000001
v 1 4.9e-324 0
v 0 0 1
t 0.1 -3
t 1e-300 2
f 0 1 1 0 2 1
end
)",
                                  "m.vmap");
  const TObjekt& m = *map.Objects[0];
  EXPECT_EQ(m.TextureIndex, 7);
  EXPECT_EQ(m.PieceKind, 9);
  // EXPECT_EQ demands the identical double, where EXPECT_DOUBLE_EQ would let a few units in the
  // last place pass. The hexadecimal literal is the double nearest to 0.1.
  EXPECT_EQ(m.Color.X, 0.1);
  ASSERT_EQ(m.VertexCount(), 3);
  // -0.0 == 0.0 is true, so an ordinary comparison could not notice a lost sign.
  EXPECT_TRUE(std::signbit(m.Frames[0][0].X)) << "-0.0 lost its sign";
  EXPECT_EQ(m.Frames[0][0].Y, std::numeric_limits<double>::max());
  EXPECT_EQ(m.Frames[0][0].Z, 0.1);
  EXPECT_EQ(m.Frames[0][1].Y, std::numeric_limits<double>::denorm_min()) << "the smallest double is a number";
  EXPECT_EQ(m.TexCoords[1].U, 1e-300);
  ASSERT_EQ(m.FaceCount(), 1);
  // An f line holds three pairs of vertex and texcoord index: 0 1, 1 0, 2 1. Corner 1 therefore
  // has vertex 1 and texcoord 0.
  EXPECT_EQ(m.Faces[0].V1, 1);
  EXPECT_EQ(m.Faces[0].T1, 0);
  // And the reader takes the compiled bytes back as they are.
  const std::vector<uint8_t> bytes = SerializeMap(map);
  TMap back;
  ParseMap(bytes.data(), bytes.size(), "m", back);
  // Comparing bytes rather than fields also covers the sign of zero.
  EXPECT_EQ(SerializeMap(back), bytes);
}

TEST(MapCompiler, BadLinesNameTheFileAndLine) {
  using namespace std::literals;
  const struct {
    // A view with its own length, so that the case written with the sv suffix keeps its NUL byte
    // and what follows it.
    std::string_view Text;
    // Counted from 1, comment lines included. For a mesh without an end it is the line that opened
    // the mesh, not the last line of the source.
    int Line;
    const char* Says;
  } cases[] = {
      {"floor 0 0 1 1 0\nbx 0 0 0 1 1 1\n", 2, "unknown keyword 'bx'"},
      {"box 0 0 0 1 1\n", 1, "expected 3 numbers"},
      {"box 0 0 0 1 one 1\n", 1, "'one' is not a finite number"},
      {"box 0 0 0 1 nan 1\n", 1, "not a finite number"},
      {"box 0 1 0 1 1 1\n", 1, "zero extent along y"},
      {"box 0 0 0 1 1 1 shiny 1\n", 1, "unknown option 'shiny' for box"},
      {"box 0 0 0 1 1 1 tex -1\n", 1, "out of range"},
      {"box 0 0 0 1 1 1 color 1.5 0 0\n", 1, "outside 0..1"},
      {"box 0 0 0 1 1 1 color teal\n", 1, "unknown colour 'teal'"},
      {"box 0 0 0 1 1 1 skip +w\n", 1, "skip: '+w'"},
      {"box 0 0 0 2e6 1 1\n", 1, "outside +-"},
      {"set scale 0\n", 1, "scale"},
      {"define a 1 1 1\ndefine a 0 0 0\n", 2, "already defined"},
      {"quad 0 0 0  1 0 0  2 0 0  3 0 0\n", 1, "on one line"},
      {"steps 0 0 0 1 1 1 up +z\n", 1, "needs 'count N'"},
      {"ramp 0 0 0 1 1 1 up north\n", 1, "'north' is not one of"},
      {"ramp 0 0 0 1 1 1 up +x skip +y\n", 1, "only sides"},
      {"block 0 0 0 1 1 1 skip +y\n", 1, "the top cannot be skipped"},
      {"block 0 0 0 1 1 1 kind 3\n", 1, "unknown option 'kind' for block"},
      {"monster 3 0 0 0\n", 1, "monster kind: 3 out of range 0..2"},
      {"plant 0 0 0 0 rot 1 2\n", 1, "expected 1 or 3 numbers"},
      {"deco 2 0 0 0\n", 1, "out of range 0..1"},
      {"v 0 0 0\n", 1, "'v' outside a mesh block"},
      {"# head\nmesh\nv 0 0 0\nt 0 0\nf 0 0 1 0 0 0\nend\n", 5, "vertex index 1 out of range"},
      {"mesh\nv 0 0 0\nf 0 0 0 0 0 0\nend\n", 3, "texcoord index 0 out of range"},
      {"mesh\nbox 0 0 0 1 1 1\nend\n", 2, "inside a mesh block"},
      {"floor 0 0 1 1 0\nmesh\nv 0 0 0\n", 2, "mesh has no 'end'"},
      {"mesh\nv 0 0 0 0\nend\n", 2, "unexpected '0'"},
      // Numbers as written, not rounded to six digits.
      {"box -1000001 0 0 1 1 1\n", 1, "coordinate -1000001 outside +-1000000"},
      {"box 0 0 0 1 1 1 color 1.0000001 0 0\n", 1, "component 1.0000001 outside 0..1"},
      {"box 0 0 0 1 1e999 1\n", 1, "'1e999' is beyond the largest number"},
      // The range holds for where a shape ends up, after the offset.
      {"set offset 900000 0 0\nbox 200000 0 0 200001 1 1\n", 2,
       "box: coordinate 1100000 after the offset (900000 0 0) outside +-1000000"},
      {"set offset 0 0 -600000\nfloor 0 -500000 1 -499999 0\n", 2, "floor: coordinate -1100000 after the offset"},
      {"set offset 0 999999 0\nwall 0 0 1 0 0 2\n", 2, "wall: coordinate 1000001 after the offset"},
      {"set offset 1e6 0 0\ntri 0 0 0  1 0 0  0 0 1\n", 2, "tri: coordinate 1000001 after the offset"},
      // A NUL byte neither ends the number nor the message; binary is escaped.
      {"box 0 0 0 1 1\0junk 1\n"sv, 1, "'1\\x00junk' is not a finite number"},
      {"bx\x01\xff 0\n", 1, "unknown keyword 'bx\\x01\\xff'"},
  };
  for (const auto& c : cases) {
    try {
      CompileMapText(std::string(c.Text), "levels/bad.vmap");
      // Records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const TDataError& e) {
      const std::string what = e.what();
      const std::string head = "levels/bad.vmap:" + std::to_string(c.Line) + ": ";
      // rfind with position 0 can match only at the start, so this checks that the message begins
      // with the file and line.
      EXPECT_EQ(what.rfind(head, 0), 0u) << what;
      EXPECT_NE(what.find(c.Says), std::string::npos) << what;
    }
  }
}

// A short source cannot ask for a map of gigabytes: flights of a thousand
// steps a line stop at the face limit, a raw mesh at the vertex limit, each
// naming the line that would pass it.
TEST(MapCompiler, WhatASourceProducesIsLimited) {
  std::string steps;
  for (int i = 0; i < 200; ++i) steps += "steps 0 0 0 10 1 10 up +x count 1000\n";
  std::string vertices = "mesh\n";
  for (size_t i = 0; i <= MaxMapVertices; ++i) vertices += "v 0 0 0\n";
  const struct {
    std::string Text, Says;
    int Line;
  } cases[] = {
      {steps, "steps: the map would hold more than 1000000 faces, the most a map may have", 125},
      {vertices, "v: the map would hold more than 1000000 vertices, the most a map may have",
       static_cast<int>(MaxMapVertices) + 2},
  };
  for (const auto& c : cases) {
    try {
      CompileMapText(c.Text, "big.vmap");
      ADD_FAILURE() << "compiled past a limit: " << c.Says;
    } catch (const TDataError& e) {
      EXPECT_EQ(std::string(e.what()), "big.vmap:" + std::to_string(c.Line) + ": " + c.Says);
    }
  }
  // Up to the limit compiles.
  EXPECT_EQ(CompileMapText(steps.substr(0, steps.size() / 200 * 124), "big.vmap").ObjectCount(), 124);
}

TEST(MapCompiler, FilesAreNamedByTheirPath) {
  TTempDir dir;
  const std::string path = dir.File("level.vmap");
  std::ofstream(path) << "floor 0 0 1 1 0 kind 3\nmonster 1 0 0 0\nwall 0 0 1 0 1 1\n";
  try {
    CompileMapFile(path);
    ADD_FAILURE() << "a wall without height compiled";
  } catch (const TDataError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(path + ":3: ", 0), 0u) << e.what();
  }
  // A file that cannot be opened must raise the same error type as a bad line, so callers need one
  // handler.
  EXPECT_THROW(CompileMapFile(dir.File("missing.vmap")), TDataError);
}
