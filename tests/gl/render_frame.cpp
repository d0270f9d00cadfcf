// The main view: camera, sky box and map pieces, and the state one frame
// hands to the next.
#include "render_scene.h"

using namespace scene;

namespace {

// Probes keep off the aiming point in the middle of the view.
class RenderMainView : public RenderTest {
protected:
  // Six sky pictures told apart by red and green; blue is the same in all.
  void MakeSky() {
    for (int k = 0; k < 6; ++k)
      SkyboxTextures.push_back(Solid({uint8_t(50 + 30 * k), uint8_t(250 - 30 * k), 255, 255}));
  }
  static std::array<int, 3> SkyFace(int k) {
    return {int(std::lround(0.8 * (50 + 30 * k))), int(std::lround(0.4 * (250 - 30 * k))), 0};
  }
};

TEST_F(RenderMainView, SkyFaceInTheMiddleFollowsYawAndPitch) {
  struct TCase {
    double Yaw, Pitch;
    int Face;
  };
  const TCase cases[] = {{0, 0, 2}, {90, 0, 3}, {180, 0, 0}, {270, 0, 1}, {0, 80, 4}, {0, -80, 5}};
  MakeSky();
  // The box follows the player wherever it stands.
  PlayerX = 30, PlayerY = 5, PlayerZ = -20;
  for (const TCase& c : cases) {
    CameraYaw = c.Yaw;
    CameraPitch = c.Pitch;
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(980, 560), SkyFace(c.Face)))
        << "yaw " << c.Yaw << " pitch " << c.Pitch << " face " << c.Face;
  }
}

TEST_F(RenderMainView, GeometryBeyondTheSkyBoxStillCoversIt) {
  MakeSky();
  WorldTextures = {Solid({10, 200, 30, 255})};
  GameMap->Objects.push_back(Piece(Wall(-10, 10, -10, 10, -150), {1, 1, 1}));
  RenderFrame();
  EXPECT_TRUE(Near(Pixel(980, 560), {10, 200, 30}));
  EXPECT_TRUE(Near(Pixel(960, 1000), SkyFace(2))); // above the wall
}

TEST_F(RenderMainView, PiecesAreTintedByTheirColourAndSeenFromBothSides) {
  WorldTextures = {Solid({200, 200, 200, 255})};
  GameMap->Objects.push_back(Piece(Wall(-2, -0.1, 0, 2, -5), {1, 0.5, 0.25}));
  // Wound clockwise as seen from the eye: a back face, drawn all the same.
  TObjekt away;
  AddQuad(away, 0, {2, 0, -5}, {0.1, 0, -5}, {0.1, 2, -5}, {2, 2, -5});
  GameMap->Objects.push_back(Piece(away, {0.25, 0.5, 1}));
  for (int frame = 0; frame < 2; ++frame) { // culling is on before the first frame
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(int(ScreenX(-1, 5)), 540), {200, 100, 50})) << "frame " << frame;
    EXPECT_TRUE(Near(Pixel(int(ScreenX(1, 5)), 540), {50, 100, 200})) << "frame " << frame;
  }
}

TEST_F(RenderMainView, EyeSitsOneUnitAbovePlayerYAndPositivePitchLooksUp) {
  // A wall whose lower edge is exactly at eye height, 5 units ahead: with
  // pitch 0 the edge lies on the middle row; looking up moves it down.
  struct TCase {
    double PlayerY, Pitch;
    int CoveredRow, OpenRow;
  };
  const double tilted = 540 - Focal * std::tan(10 * 3.14159265358979323846 / 180);
  const TCase cases[] = {
      {0, 0, 542, 537},
      {3, 0, 542, 537},
      {3, 10, int(tilted) + 3, int(tilted) - 3},
  };
  WorldTextures = {Solid({255, 255, 255, 255})};
  for (const TCase& c : cases) {
    GameMap = std::make_unique<TMap>();
    GameMap->Objects.push_back(Piece(Wall(-2, 2, c.PlayerY + 1, c.PlayerY + 4, -5), {0, 1, 0}));
    PlayerY = c.PlayerY;
    CameraPitch = c.Pitch;
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(960, c.CoveredRow), {0, 255, 0})) << "PlayerY " << c.PlayerY << " pitch " << c.Pitch;
    EXPECT_TRUE(Near(Pixel(960, c.OpenRow), PlainSky)) << "PlayerY " << c.PlayerY << " pitch " << c.Pitch;
  }
}

TEST_F(RenderMainView, TextureIndexOutsideTheListDrawsThePlainColour) {
  WorldTextures = {Solid({255, 0, 0, 255})};
  GameMap->Objects.push_back(Piece(Wall(-1, 1, 0, 2, -5), {0.2, 0.6, 1.0}, 99));
  GameMap->Objects.push_back(Piece(Wall(-1, 1, 0, 2, -5), {0.2, 0.6, 1.0}, -1));
  RenderFrame();
  EXPECT_TRUE(Near(Pixel(980, 560), {51, 153, 255}));
}

TEST_F(RenderMainView, MapWithoutEntitiesDrawsTheSameSecondFrame) {
  WorldTextures = {Solid({255, 255, 255, 255})};
  GameMap->Objects.push_back(Piece(Wall(-1, 1, 0, 2, -5), {1, 1, 0}));
  CameraYaw = 10;
  RenderFrame();
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_PROJECTION);
  const std::vector<uint8_t> first = Context->ReadPixels(0, 0, 1920, 1080);
  RenderFrame();
  const std::vector<uint8_t> second = Context->ReadPixels(0, 0, 1920, 1080);
  EXPECT_TRUE(first == second);
  // The wall, 10 degrees to the right of the view direction.
  const int x = int(960 + Focal * std::tan(10 * 3.14159265358979323846 / 180));
  EXPECT_TRUE(Near(Pixel(x, 560), {255, 255, 0}));
  EXPECT_TRUE(Near(Pixel(x, 800), PlainSky)); // above it
}

} // namespace
