// Bearings, heading vectors, the ray/triangle test and the floor query.
#include <cmath>
#include <limits>

#include "game/FloorQuery.h"
#include "game/Geometry.h"
#include "game_fixtures.h"

namespace {
// NaN compares unequal to everything, itself included, so results that may hold it are checked
// with isnan or isfinite and not with EXPECT_EQ.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Root3 = std::sqrt(3.0);

// The bearing runs from +Z towards +X in degrees: (0, 5) gives 0 and (5, 0) gives 90. The first
// argument is thus the sine side, as in {1, Root3}, whose tangent 1 / Root3 gives 30.
TEST(VectorAngle, FollowsTheSignsOfBothComponents) {
  struct {
    double DX, DZ, Expected;
  } cases[] = {
      {1, 1, 45},      {1, -1, 135},     {-1, -1, 225},   {-1, 1, 315},
      {0, 5, 0},       {5, 0, 90},       {0, -5, 180},    {-5, 0, 270},
      {0, 0, 0},       // no bearing at all: a fixed value
      {1, Root3, 30},  {Root3, 1, 60},   {1, -Root3, 150}, {-1, -Root3, 210},
      {-Root3, 1, 300},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(VectorAngle(c.DX, c.DZ), c.Expected, 1e-12) << c.DX << ", " << c.DZ;
}

// U is the cosine and V the sine. The checks use exact equality because a plain cosine of a
// rounded pi / 2 leaves about 6e-17 instead of 0, and a heading along an axis must not drift
// sideways. 1080 + 180 must reduce to 180 and -90 to 270 before the axis is recognised.
TEST(HeadingVector, IsExactOnTheAxesWhateverTheTurn) {
  struct {
    double Angle, C, S;
  } cases[] = {
      {0, 1, 0},    {90, 0, 1},    {180, -1, 0}, {270, 0, -1},
      {-90, 0, -1}, {450, 0, 1},   {-360, 1, 0}, {1080 + 180, -1, 0},
  };
  for (const auto& c : cases) {
    TGLVectord2 h = HeadingVector(c.Angle);
    EXPECT_EQ(h.U, c.C) << c.Angle;
    EXPECT_EQ(h.V, c.S) << c.Angle;
  }
  // 720 comes down to 360, not 0: the last quadrant's formula, within rounding.
  TGLVectord2 full = HeadingVector(720);
  EXPECT_EQ(full.U, 1.0);
  // The sine of a rounded 2 pi is about -2.4e-16, so V gets a tolerance here, while the cosine
  // still rounds to exactly 1.
  EXPECT_NEAR(full.V, 0.0, 1e-15);
}

// Every quadrant has at least one angle, and -45 and 765 add a negative turn and two full turns,
// reducing to 315 and 45. Where long double is wider than double, the reference adds almost no
// rounding error of its own to the 1e-14 tolerance.
TEST(HeadingVector, GivesCosineAndSineInEveryQuadrant) {
  const long double pi = 3.141592653589793238462643383279502884L;
  for (double a : {1.0, 30.0, 89.5, 91.0, 135.0, 179.9, 200.0, 269.0, 271.0, 315.0, 359.9, -45.0, 765.0}) {
    TGLVectord2 h = HeadingVector(a);
    long double r = static_cast<long double>(a) * pi / 180;
    EXPECT_NEAR(h.U, static_cast<double>(std::cos(r)), 1e-14) << a;
    EXPECT_NEAR(h.V, static_cast<double>(std::sin(r)), 1e-14) << a;
  }
}

// Near 1e300 neighbouring doubles lie far more than 360 apart, so subtracting 360 changes nothing
// and a loop that wraps by turns would never end. Which direction comes back is left open; it only
// has to be finite and of unit length.
TEST(HeadingVector, SurvivesAnglesNoLoopCouldWrap) {
  for (double a : {1e300, -1e300, std::numeric_limits<double>::infinity(), NaN}) {
    TGLVectord2 h = HeadingVector(a);
    EXPECT_TRUE(std::isfinite(h.U) && std::isfinite(h.V)) << a;
    EXPECT_NEAR(h.U * h.U + h.V * h.V, 1.0, 1e-12) << a;
  }
}

TEST(VectorAngle, InvertsHeadingVector) {
  for (int i = 0; i < 1440; ++i) {
    // The small extra term moves most angles off the quarter degrees. The largest angle stays
    // below 360, so the result can be compared without wrapping.
    double a = i * 0.25 + (i % 7) * 0.013;
    TGLVectord2 h = HeadingVector(a);
    // V goes in first because VectorAngle takes the sine side (X) before the cosine side (Z).
    // Swapped, the result would be 90 - a.
    EXPECT_NEAR(VectorAngle(h.V, h.U), a, 1e-9) << a;
  }
}

// Swapping the operands of the cross product flips every sign, so (-3, 6, -3) pins the order, and
// X cross Y giving +Z pins the handedness. The dot product is 4 - 10 + 18 = 12.
TEST(VectorProducts, KeepTheirOperandOrder) {
  TGLVectord3 c = CrossProduct({1, 2, 3}, {4, 5, 6});
  EXPECT_EQ(c.X, -3);
  EXPECT_EQ(c.Y, 6);
  EXPECT_EQ(c.Z, -3);
  TGLVectord3 k = CrossProduct({1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(k.Z, 1);
  EXPECT_EQ(DotProduct({1, 2, 3}, {4, -5, 6}), 12);
}

TEST(RayHitsTriangle, CountsEdgesAndCornersAndRejectsTheRest) {
  // A right triangle in the plane Y = 0 with its right angle at the origin.
  const TGLVectord3 V0{0, 0, 0}, V1{1, 0, 0}, V2{0, 0, 1};
  const TGLVectord3 down{0, -1, 0}, up{0, 1, 0};
  // Expected is the distance along the ray in lengths of Direction, or 999 for a miss. A hit needs
  // X + Z <= 1 here: 0.5 + 0.5 lies on the long edge and counts, 0.6 + 0.6 does not.
  struct {
    const char* What;
    TGLVectord3 Origin, Direction;
    double Expected;
  } cases[] = {
      {"inside", {0.25, 1, 0.25}, down, 1},
      {"on an edge", {0.5, 1, 0}, down, 1},
      {"on the long edge", {0.5, 1, 0.5}, down, 1},
      {"on a corner", {1, 1, 0}, down, 1},
      {"on the right-angle corner", {0, 1, 0}, down, 1},
      {"past the long edge", {0.6, 1, 0.6}, down, 999},
      {"beside an edge", {-0.01, 1, 0.5}, down, 999},
      {"from below: two-sided", {0.25, -2, 0.25}, up, 2},
      {"origin on the triangle", {0.25, 0, 0.25}, down, 0},
      {"triangle behind the origin", {0.25, -1, 0.25}, down, 999},
      {"parallel to the plane", {-1, 0.5, 0.25}, {1, 0, 0}, 999},
      {"parallel within the plane", {-1, 0, 0.25}, {1, 0, 0}, 999},
      {"long direction: t in its lengths", {0.25, 1, 0.25}, {0, -4, 0}, 0.25},
  };
  for (const auto& c : cases) EXPECT_EQ(RayHitsTriangle(V0, V1, V2, c.Origin, c.Direction), c.Expected) << c.What;

  // Three corners on one line span no area, so there is no plane to meet and the answer is a plain
  // miss. NaN input is different: it comes back as NaN, not as 999.
  EXPECT_EQ(RayHitsTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0.5, 1, 0}, down), 999) << "degenerate";
  EXPECT_TRUE(std::isnan(RayHitsTriangle(V0, V1, V2, {NaN, 1, 0.25}, down)));
  EXPECT_TRUE(std::isnan(RayHitsTriangle(V0, V1, V2, {0.25, 1, 0.25}, {NaN, 0, NaN})));
}

class FloorHeightAtTest : public GameTest {};

// Indices follow the order of the Add calls, so the floor at 0 is piece 1 and the floor at 3 is
// piece 2. The limit is inclusive: a probe at 3.0 finds the floor at 3, one at 2.9 falls through
// to 0.
TEST_F(FloorHeightAtTest, TakesTheHighestFloorNotAboveTheProbe) {
  AddFloor(1.5, -2, -2, 2, 2, WallPiece); // drawn only: never a floor
  AddFloor(0, -2, -2, 2, 2);
  AddFloor(3, -2, -2, 2, 2);
  AddWallZ(0, -2, 2, -5, 5, 7);
  struct {
    double ProbeY, Expected;
    int32_t Index;
  } cases[] = {
      {0.2, 0, 1}, {3.2, 3, 2}, {2.9, 0, 1}, {3.0, 3, 2}, {0.0, 0, 1}, {1000, 3, 2},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that an index left by the case before cannot pass for a new hit.
    FloorHitIndex = -1;
    EXPECT_EQ(FloorHeightAt(0.5, 0.5, c.ProbeY), c.Expected) << c.ProbeY;
    EXPECT_EQ(FloorHitIndex, c.Index) << c.ProbeY;
  }
}

// Heights are computed as 100 minus the ray distance, so the miss value 999 becomes -899. The
// floor at -900 would lie 1000 away, farther than a miss, and cannot win. Callers must not read
// FloorHitIndex after a miss, since it still holds the previous hit.
TEST_F(FloorHeightAtTest, MissLeavesTheHitIndexAlone) {
  AddFloor(0, -1, -1, 1, 1);
  AddFloor(101, 5, 5, 7, 7); // above the probe origin: never found
  AddFloor(-900, 8, 8, 9, 9);
  struct {
    double X, Z, ProbeY;
  } cases[] = {
      {0, 0, -0.1},  // the face lies above the probe height
      {3, 3, 10},    // nothing below
      {6, 6, 500},
      {8.5, 8.5, 0}, // at -900, past what a miss reports
      {NaN, 0, 0.2},
  };
  for (const auto& c : cases) {
    FloorHitIndex = 77;
    EXPECT_EQ(FloorHeightAt(c.X, c.Z, c.ProbeY), -899) << c.X << ", " << c.Z;
    EXPECT_EQ(FloorHitIndex, 77);
  }
}

TEST_F(FloorHeightAtTest, TieKeepsTheFirstPiece) {
  // A floor away from the probed point takes index 0, so the expected 1 can come neither from a
  // default of zero nor from the last of the two equal floors.
  AddFloor(0, 5, 5, 6, 6);
  AddFloor(2, -1, -1, 1, 1);
  AddFloor(2, -1, -1, 1, 1);
  EXPECT_EQ(FloorHeightAt(0.3, 0.2, 5), 2);
  EXPECT_EQ(FloorHitIndex, 1);
}

TEST_F(FloorHeightAtTest, SkipsPiecesItCannotRead) {
  TObjekt& broken = AddFloor(4, -1, -1, 1, 1);
  broken.Faces.push_back({0, 0, 9, 0, 2, 0});
  // The frame has four corners, numbered 0 to 3, so -1, 4 and the 9 above are each out of range.
  // If one of these faces were read, the floor at height 4 would beat the one at 1.
  broken.Faces[0].V1 = -1;
  broken.Faces[1].V2 = 4;
  auto empty = std::make_unique<TObjekt>();
  empty->PieceKind = FloorPiece;
  // This piece has a face but no frame, so there are no corners to look up. Skipped pieces still
  // keep their place in the list, which is why the good floor is index 2.
  empty->Faces.push_back({});
  GameMap->Objects.push_back(std::move(empty));
  AddFloor(1, -1, -1, 1, 1);
  EXPECT_EQ(FloorHeightAt(0.1, 0.1, 10), 1);
  EXPECT_EQ(FloorHitIndex, 2);
}
} // namespace
