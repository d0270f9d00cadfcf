// Along the whole recorded walk through the default level, and in the
// animated stress scene, every frame is drawn the fast way and then the
// literal way, and no channel of any presented pixel may differ by more than
// the fast way allows: one level where the map pieces are drawn with a
// colour per corner (the game's way), none where they take immediate mode's
// colour paths, so that every other shortcut is held to the literal picture. Before each fast frame every impostor
// target is painted over, so a fast frame that shows a picture it did not
// bring up to date this frame shows the paint. The figures of every frame
// are printed. The quick suite compares the start of the walk
// (app_renderwalk.cpp).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "render/Frame.h"
#include "render/Impostors.h"
#include "render/Occlusion.h"
#include "render/World.h"
#include "support/FrameCompare.h"
#include "support/Walk.h"

namespace {

constexpr int Width = 1920, Height = 1080;

// The game's way of drawing the map pieces, and the exact one: with it every
// other shortcut must still give the literal picture, pixel for pixel. Each
// way is a test of its own, so that the two walks can run side by side.
struct TWay {
  const char* Name;
  const char* What;
  TMapPieceDraw Draw;
};
const TWay Ways[] = {
    {"ColourPerCorner", "map pieces with a colour per corner", TMapPieceDraw::VertexColour},
    {"ImmediateModeColours", "map pieces with immediate mode's colour paths", TMapPieceDraw::Arrays},
};

void PrintTo(const TWay& way, std::ostream* out) { *out << way.What; }

class RenderWalk : public ::testing::TestWithParam<TWay> {};

TEST_P(RenderWalk, FastFramesStayWithinTheirToleranceOfTheLiteralPicturesAllAlongTheWalk) {
  const TWay& way = GetParam();
  TWalkReplay walk(DefaultLevelWalk(), false, Width, Height);
  ResetRenderShortcuts();
  RenderShortcuts.MapPieceDraw = way.Draw;
  ImpostorCounts = {};
  MapPieceCounts = {};
  SceneryCounts = {};
  OcclusionCounts = {};
  const uint64_t worldFirstBefore = WorldFirstFrames;
  TFrameComparison comparison(std::string("the walk, ") + way.What);
  const int gores = CompareAlongWalk(walk, 1e300, comparison, Width, Height);
  comparison.PrintSummary();

  EXPECT_EQ(MapPieceTolerance(), way.Draw == TMapPieceDraw::VertexColour ? 1 : 0);
  EXPECT_EQ(comparison.FramesOverLimit, 0)
      << way.What << ": of " << comparison.Frames << " frames; first: " << comparison.FirstOverLimit;
  // The walk exercises every shortcut, and the scene it compares is busy.
  EXPECT_GT(ImpostorCounts.Skipped, 0u);
  EXPECT_GT(ImpostorCounts.Reused, 0u);
  EXPECT_GT(ImpostorCounts.Rendered, 0u);
  EXPECT_EQ(WorldFirstFrames - worldFirstBefore, static_cast<uint64_t>(walk.Frames));
  EXPECT_GT(MapPieceCounts.Culled, 0u);
  EXPECT_GT(SceneryCounts.Culled, 0u);
  EXPECT_GT(SceneryCounts.Drawn, 0u);
  EXPECT_GT(gores, 10);
  // What the map hides is left out along the walk: pieces, scenery and
  // impostor passes all occur.
  EXPECT_GT(OcclusionCounts.Pieces, 0u);
  EXPECT_GT(OcclusionCounts.Scenery, 0u);
  EXPECT_GT(OcclusionCounts.Impostors, 0u);
  std::printf("hidden behind the map: %llu map pieces, %llu plants and decorations, %llu impostor passes\n",
              static_cast<unsigned long long>(OcclusionCounts.Pieces),
              static_cast<unsigned long long>(OcclusionCounts.Scenery),
              static_cast<unsigned long long>(OcclusionCounts.Impostors));
  std::printf(
      "%d frames, %d with gore; impostor passes: %llu rendered, %llu reused, %llu left out; "
      "map pieces: %llu drawn, %llu left out, %llu draws\n",
      walk.Frames, gores, static_cast<unsigned long long>(ImpostorCounts.Rendered),
      static_cast<unsigned long long>(ImpostorCounts.Reused), static_cast<unsigned long long>(ImpostorCounts.Skipped),
      static_cast<unsigned long long>(MapPieceCounts.Drawn), static_cast<unsigned long long>(MapPieceCounts.Culled),
      static_cast<unsigned long long>(MapPieceCounts.Draws));
  ResetRenderShortcuts();
}

TEST_P(RenderWalk, TheAnimatedStressSceneStaysWithinItsToleranceOfTheLiteralPicture) {
  const TWay& way = GetParam();
  TWalkReplay walk({{1000, {}}}, false, Width, Height);
  walk.Frame(20);
  ResetRenderShortcuts();
  RenderShortcuts.MapPieceDraw = way.Draw;
  ImpostorCounts = {};
  TFrameComparison comparison(std::string("the stress scene, ") + way.What);
  CompareStressCrowd(24, comparison, Width, Height);
  comparison.PrintSummary();
  EXPECT_EQ(comparison.FramesOverLimit, 0)
      << way.What << ": of " << comparison.Frames << " frames; first: " << comparison.FirstOverLimit;
  EXPECT_GT(ImpostorCounts.Rendered, 24u * 30);
  ResetRenderShortcuts();
}

INSTANTIATE_TEST_SUITE_P(Ways, RenderWalk, ::testing::ValuesIn(Ways),
                         [](const ::testing::TestParamInfo<TWay>& info) { return std::string(info.param.Name); });

} // namespace
