// What the map hides, tested against hand-placed pieces in front of the main
// view's camera: only what lies behind the map wherever it could show is
// hidden. A piece that shows by a single pixel past an edge, one in front,
// one in the occluder's own plane, one that ends just short of an edge and one that reaches behind the eye all
// stay. (Along the recorded walk the pictures themselves are compared:
// app_walkidentity.cpp.)
#include <gtest/gtest.h>

#include <memory>

#include "state/GameState.h"
#include "render/Camera.h"
#include "render/Occlusion.h"
#include "render/ViewSettings.h"
#include "render_scene.h"

namespace {

// One pixel of the 60-degree view, 1080 rows high, as a slope from the eye.
const double Pixel = 1 / scene::Focal;

class Occlusion : public ::testing::Test {
protected:
  void SetUp() override {
    ResetGameState();
    ResetViewSettings();
    ViewWidth = 1920;
    ViewHeight = 1080;
    // The eye at the origin, looking along -Z.
    PlayerX = PlayerZ = 0;
    PlayerY = -MainCamera().EyeHeight;
    CameraYaw = CameraPitch = 0;
    GameMap = std::make_unique<TMap>();
    // The occluder: a wall 5 units ahead, 2 units to each side of the view's
    // middle (the view shows 2.89 units up and down at that distance).
    GameMap->Objects.push_back(scene::Piece(scene::Wall(-2, 2, -2, 2, -5), {1, 1, 1}));
  }
  void TearDown() override {
    ClearOcclusion();
    GameMap.reset();
    ResetGameState();
  }
};

TEST_F(Occlusion, OnlyWhatLiesBehindTheMapWhereverItCouldShowIsHidden) {
  // The wall's right edge seen from the eye, as a slope.
  const double edge = 2.0 / 5;
  const struct {
    const char* What;
    TObjekt Mesh;
    bool Hidden;
  } cases[] = {
      {"a smaller wall farther away", scene::Wall(-1, 1, -1, 1, -8), true},
      {"a wall farther away whose edge shows a pixel past the occluder's",
       scene::Wall(0, 8 * (edge + 1.5 * Pixel), -1, 1, -8), false},
      // The grid is coarser than a pixel: what ends near an edge stays.
      {"the same wall stopping a pixel short of it", scene::Wall(0, 8 * (edge - 1.5 * Pixel), -1, 1, -8), false},
      {"the same wall stopping 40 pixels short of it", scene::Wall(0, 8 * (edge - 40 * Pixel), -1, 1, -8), true},
      {"a wall in front", scene::Wall(-1, 1, -1, 1, -3), false},
      {"a wall in the occluder's own plane", scene::Wall(-1, 1, -1, 1, -5), false},
      {"a floor from behind the eye to behind the wall", scene::Floor(-1, 1, -8, 1, -1.5), false},
      {"a floor wholly behind the wall", scene::Floor(-1, 1, -9, -6, -1.5), true},
  };
  for (const auto& c : cases) {
    GameMap->Objects.resize(1);
    GameMap->Objects.push_back(scene::Piece(c.Mesh, {1, 1, 1}));
    BuildOcclusion(true);
    ASSERT_TRUE(OcclusionReady());
    EXPECT_FALSE(MapPieceHidden(0)) << c.What;
    EXPECT_EQ(MapPieceHidden(1), c.Hidden) << c.What;
  }
  // Without the map drawn first nothing is hidden.
  BuildOcclusion(false);
  EXPECT_FALSE(OcclusionReady());
  EXPECT_FALSE(MapPieceHidden(1));
}

TEST_F(Occlusion, BoxesAreHiddenOnlyWhereTheMapCoversThem) {
  BuildOcclusion(true);
  ASSERT_TRUE(OcclusionReady());
  const double* clip = OcclusionClip();
  const struct {
    const char* What;
    double Lo[3], Hi[3];
    bool Hidden;
  } boxes[] = {
      {"a box behind the wall", {-1, -1, -9}, {1, 1, -7}, true},
      {"a box behind it reaching past its top", {-1, -1, -9}, {1, 3.5, -7}, false},
      {"a box reaching in front of it", {-1, -1, -9}, {1, 1, -4}, false},
      {"a box round the eye", {-1, -1, -9}, {1, 1, 1}, false},
  };
  for (const auto& b : boxes) EXPECT_EQ(BoxHidden(clip, b.Lo, b.Hi), b.Hidden) << b.What;
}

} // namespace
