// Short checks on the default level's drawing: the start of the recorded walk
// and a few frames of the stress scene against the literal pictures, when
// the map pieces may go first, and the budget of remembered impostor
// pictures. The whole recorded walk is compared in app_walkidentity.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/Picture.h"
#include "assets/Renderer.h"
#include "render/Frame.h"
#include "render/Impostors.h"
#include "support/FrameCompare.h"
#include "support/TempDir.h"
#include "support/Walk.h"

namespace {

// The start point and the beginning of the turn on the spot, then two
// frames of the animated crowd, each within its tolerance of the literal
// picture: one level with the game's colour per corner, none with immediate
// mode's colour paths.
TEST(RenderWalk, TheStartOfTheWalkAndTheCrowdStayWithinTheirToleranceOfTheLiteralPictures) {
  constexpr int Width = 1920, Height = 1080;
  for (TMapPieceDraw draw : {TMapPieceDraw::VertexColour, TMapPieceDraw::Arrays}) {
    TWalkReplay walk(DefaultLevelWalk(), false, Width, Height);
    ResetRenderShortcuts();
    RenderShortcuts.MapPieceDraw = draw;
    TFrameComparison comparison(draw == TMapPieceDraw::Arrays ? "the start of the walk, exact colour paths"
                                                              : "the start of the walk");
    CompareAlongWalk(walk, 1600, comparison, Width, Height);
    CompareStressCrowd(2, comparison, Width, Height);
    comparison.PrintSummary();
    EXPECT_EQ(comparison.FramesOverLimit, 0)
        << comparison.What << ": of " << comparison.Frames << " frames; first: " << comparison.FirstOverLimit;
    EXPECT_GT(comparison.Frames, 40);
  }
  ResetRenderShortcuts();
}

// The map pieces go before the sky only where the load-time check allows
// it: every world and sky picture fully opaque, the map inside the sky box.
TEST(RenderWalk, MapPiecesGoFirstOnlyWhenTheyAndTheSkyAreOpaqueAndInsideTheSkyBox) {
  namespace fs = std::filesystem;
  // One texel of a picture made a little translucent.
  const auto translucent = [](const std::string& file) {
    return [file](const std::string& pack) {
      TPicture p = ReadPicture(pack + "/data/" + file);
      p.Pixels[3] = 254;
      WritePng(pack + "/data/" + file, p.Width, p.Height, p.Pixels);
    };
  };
  const struct {
    const char* What;
    std::function<void(const std::string&)> ChangePack;
    double PlayerX;
    bool WorldFirst;
  } cases[] = {
      {"the default pack", nullptr, 0, true},
      {"a translucent world texel", translucent("Textures/t3.png"), 0, false},
      {"a translucent sky texel", translucent("skybox/4.png"), 0, false},
      {"the map's west edge near the sky box's face", nullptr, -27 + 100 - 4, false},
      {"the map's west edge well inside it", nullptr, -27 + 100 - 6, true},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    if (c.ChangePack) {
      fs::copy(VRESK_BIN_DIR "/data", dir.File("data"), fs::copy_options::recursive);
      c.ChangePack(dir.Path);
    }
    TWalkReplay walk({{1000, {}}}, false, 640, 480, c.ChangePack ? dir.Path : VRESK_BIN_DIR);
    walk.Frame(20);
    PlayerX = c.PlayerX;
    const uint64_t before = WorldFirstFrames;
    RenderFrame();
    EXPECT_EQ(WorldFirstFrames - before, c.WorldFirst ? 1u : 0u) << c.What;
  }
}

// Remembered pictures are dropped, least recently used first, once they
// would take more than their budget.
TEST(RenderWalk, RememberedImpostorsStayWithinTheirBudget) {
  TWalkReplay walk({{1000, {}}}, false, 640, 480);
  walk.Frame(20);
  ImpostorCounts = {};
  TMultiOb& m = *GameMap->Monsters[0];
  PlayerX = m.Position.X;
  PlayerZ = m.Position.Z + 4;
  CameraYaw = CameraPitch = 0;
  const size_t pictures = ImpostorReuseBudget / (128 * 128 * 4) + 50;
  for (size_t i = 0; i < pictures; ++i) {
    m.Rotation.Y = static_cast<double>(i) * 0.25;
    RenderMonsterImpostors();
    ResolveImpostorPasses();
    EXPECT_LE(RememberedImpostorBytes(), ImpostorReuseBudget);
  }
  EXPECT_GT(RememberedImpostorBytes(), ImpostorReuseBudget - 2 * 128 * 128 * 4);
  EXPECT_GE(ImpostorCounts.Rendered, pictures);
  // The first headings were dropped and are rendered again; the last are
  // still there.
  const uint64_t rendered = ImpostorCounts.Rendered;
  m.Rotation.Y = 0;
  RenderMonsterImpostors();
  ResolveImpostorPasses();
  EXPECT_EQ(ImpostorCounts.Rendered, rendered + 1);
  m.Rotation.Y = static_cast<double>(pictures - 1) * 0.25;
  RenderMonsterImpostors();
  ResolveImpostorPasses();
  EXPECT_EQ(ImpostorCounts.Rendered, rendered + 1);
}

} // namespace
