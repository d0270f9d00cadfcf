// The player's picture settings on real GL: the field of view (the frame and
// the impostors' culling alike), the render scale, the brightness curve, the
// crosshair and the HUD scale. The defaults are the other drawing tests'.
#include <cmath>
#include <cstring>

#include "render/Brightness.h"
#include "render/Hud.h"
#include "render/Impostors.h"
#include "render/ScaledView.h"
#include "render_scene.h"

using namespace scene;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Pixels per unit at distance 1 for a vertical field of view, 1080 rows high.
double FocalOf(double fov) { return 540.0 / std::tan(fov / 2 * Pi / 180); }

class RenderView : public RenderTest {
protected:
  std::vector<uint8_t> Frame() { return Context->ReadPixels(0, 0, 1920, 1080); }
  // Draws a frame and presents what the frame loop would: the picture through
  // the brightness curve.
  void DrawFrame() {
    RenderFrame();
    FinishPicture();
  }
  // A wall straight ahead whose right edge stands at x = 1, 5 units away.
  void WallToTheLeft(TRGBA colour) {
    WorldTextures = {Solid(colour)};
    GameMap->Objects.push_back(Piece(Wall(-20, 1, -9, 11, -5), {1, 1, 1}));
  }
};

TEST_F(RenderView, TheFieldOfViewSetsHowFarFromTheMiddleAPointIsDrawn) {
  WallToTheLeft({0, 255, 0, 255});
  for (double fov : {40.0, 60.0, 90.0, 110.0}) {
    ViewSettings.FieldOfView = fov;
    RenderFrame();
    const int edge = int(std::lround(960 + FocalOf(fov) / 5));
    EXPECT_TRUE(Near(Pixel(edge - 2, 700), {0, 255, 0})) << "fov " << fov;
    EXPECT_TRUE(Near(Pixel(edge + 2, 700), PlainSky)) << "fov " << fov;
  }
}

TEST_F(RenderView, AMonsterOnlyAWideFieldOfViewShowsHasItsPictureBroughtUpToDate) {
  // 57 degrees to the right, 8 units away: outside the 60-degree view
  // (45.8 degrees to each side at 16:9), inside the 90-degree one (60.6).
  MonsterModels.push_back(Model(Wall(-2, 2, -2, 3, 0, true)));
  MonsterSkins = {Solid({0, 255, 0, 255})};
  const double bearing = 57 * Pi / 180;
  AddMonster(Entity(0, {8 * std::sin(bearing), 0, -8 * std::cos(bearing)}));
  // A picture the pass did not bring up to date would show this paint.
  const std::vector<uint8_t> magenta = [] {
    std::vector<uint8_t> m(128 * 128 * 4, 255);
    for (size_t i = 1; i < m.size(); i += 4) m[i] = 0;
    return m;
  }();
  struct TCase {
    double Fov;
    uint64_t Skipped;
  };
  for (const TCase c : {TCase{90, 0}, TCase{60, 1}}) {
    glBindTexture(GL_TEXTURE_2D, MonsterImpostors[0]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, magenta.data());
    ForgetImpostorRenders();
    ImpostorCounts = {};
    ViewSettings.FieldOfView = c.Fov;
    RenderFrame();
    EXPECT_EQ(ImpostorCounts.Skipped, c.Skipped) << "fov " << c.Fov;
  }
  // Drawn where the 90-degree camera puts it, with its picture of this frame.
  ViewSettings.FieldOfView = 90;
  RenderFrame();
  const double depth = 8 * std::cos(bearing);
  const int x = int(960 + FocalOf(90) * 8 * std::sin(bearing) / depth);
  const int y = int(540 + FocalOf(90) * (-0.35 + 0.9 - 1) / depth);
  EXPECT_TRUE(Near(Pixel(x, y), {0, 255, 0}));
}

// A scene with edges everywhere: a chequered wall at a slant and the sky.
class RenderScaled : public RenderView {
protected:
  void SetUp() override {
    RenderView::SetUp();
    std::vector<TRGBA> chequer(32 * 32);
    for (int i = 0; i < 32 * 32; ++i)
      chequer[i] = (i % 32 + i / 32) % 2 ? TRGBA{250, 240, 20, 255} : TRGBA{30, 40, 200, 255};
    WorldTextures = {Texture(32, 32, chequer)};
    TObjekt slant;
    AddQuad(slant, 0, {-6, -3, -4}, {2, -3, -9}, {2, 4, -9}, {-6, 4, -4});
    GameMap->Objects.push_back(Piece(slant, {1, 1, 1}));
    for (int k = 0; k < 6; ++k) SkyboxTextures.push_back(Solid({uint8_t(40 * k), 90, uint8_t(250 - 40 * k), 255}));
    CameraYaw = 20;
    CameraPitch = 5;
  }
};

TEST_F(RenderScaled, AtHalfScaleTheViewIsTheHalfSizeViewScaledUpAndTheOverlayStaysSharp) {
  ViewSettings.Crosshair = TCrosshairShape::None;
  ViewWidth = 960;
  ViewHeight = 540;
  RenderFrame();
  const std::vector<uint8_t> small = Context->ReadPixels(0, 0, 960, 540);

  ViewWidth = 1920;
  ViewHeight = 1080;
  ViewSettings.RenderScale = 0.5;
  ViewSettings.RenderScaleLinear = false;
  RenderFrame();
  const std::vector<uint8_t> big = Frame();
  // Above the health read-out (75 rows high in both), each window pixel is
  // the half-size view's pixel under it.
  int differing = 0;
  for (int y = 160; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x)
      differing += std::memcmp(&big[(size_t(y) * 1920 + x) * 4], &small[(size_t(y / 2) * 960 + x / 2) * 4], 3) != 0;
  EXPECT_EQ(differing, 0);

  // The overlay is drawn at the window's resolution: the aiming point
  // covers two pixels, the health's first glyph starts at x 47.5 (drawn at
  // half size, it would begin at 48).
  ViewSettings.Crosshair = TCrosshairShape::Dot;
  RenderFrame();
  EXPECT_TRUE(Near(Pixel(959, 540), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(Pixel(960, 539), {0, 0, 0}, 0));
  EXPECT_FALSE(Near(Pixel(958, 540), {0, 0, 0}, 0));
  EXPECT_FALSE(Near(Pixel(961, 539), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(Pixel(47, 37), {255, 0, 0}));
  EXPECT_FALSE(Near(Pixel(46, 37), {255, 0, 0}, 60));
}

TEST_F(RenderScaled, LinearScalingBlendsAcrossEdgesAndNearestDoesNot) {
  ViewSettings.RenderScale = 0.5;
  // Along a row the chequer's edges come every few pixels; counted are the
  // pixels that are neither of its two colours (nor the sky).
  auto blended = [&](bool linear) {
    ViewSettings.RenderScaleLinear = linear;
    RenderFrame();
    int n = 0;
    for (int x = 400; x < 1000; ++x) {
      const TRGBA p = Pixel(x, 700);
      n += !Near(p, {250, 240, 20}, 3) && !Near(p, {30, 40, 200}, 3);
    }
    return n;
  };
  EXPECT_EQ(blended(false), 0);
  EXPECT_GT(blended(true), 20);
}

TEST_F(RenderScaled, EachWayOfTheCurveBendsThePlainPicture) {
  ASSERT_TRUE(BrightnessFromTextureUsable());
  if (!BrightnessInPlaceUsable()) GTEST_SKIP() << "this driver cannot read the pixel a fragment program writes";
  RenderFrame();
  const std::vector<uint8_t> plain = Frame();
  // In place the curve works on the very pixels of the plain frame. Through a
  // texture the scene is rasterised into a framebuffer object, which the
  // driver may do a hair differently from the window (a pixel here and there
  // along an edge).
  struct TCase {
    bool InPlace;
    size_t MostOff;
  } cases[] = {{true, 0}, {false, 1920 * 1080 / 10000}};
  ViewSettings.Brightness = 1.7;
  for (const TCase& c : cases) {
    RenderShortcuts.BrightnessInPlace = c.InPlace;
    DrawFrame();
    const std::vector<uint8_t> bent = Frame();
    size_t off = 0;
    for (size_t i = 0; i < bent.size(); i += 4)
      off += bent[i] != BrightnessCurve(1.7, plain[i]) || bent[i + 1] != BrightnessCurve(1.7, plain[i + 1]) ||
             bent[i + 2] != BrightnessCurve(1.7, plain[i + 2]);
    EXPECT_LE(off, c.MostOff) << (c.InPlace ? "in place" : "through a texture");
  }
}

TEST_F(RenderView, AtThreeQuartersTheViewKeepsItsPlaceInTheWindow) {
  WallToTheLeft({0, 255, 0, 255});
  ViewSettings.RenderScale = 0.75;
  RenderFrame();
  const int edge = int(std::lround(960 + Focal / 5));
  EXPECT_TRUE(Near(Pixel(edge - 3, 700), {0, 255, 0}));
  EXPECT_TRUE(Near(Pixel(edge + 3, 700), PlainSky));
  EXPECT_TRUE(Near(Pixel(1900, 1070), PlainSky)) << "the scaled view fills the window";
}

// Six walls of the greys side by side, 5 units ahead.
class RenderBright : public RenderView {
protected:
  static constexpr uint8_t Greys[6] = {0, 32, 64, 128, 200, 255};
  void SetUp() override {
    RenderView::SetUp();
    for (int k = 0; k < 6; ++k) {
      WorldTextures.push_back(Solid({Greys[k], Greys[k], Greys[k], 255}));
      GameMap->Objects.push_back(Piece(Wall(k - 3, k - 2, -9, 11, -5), {1, 1, 1}, k));
    }
  }
  static int Column(int k) { return int(ScreenX(k - 2.5, 5)); }
};

// Both ways of applying the curve, in place and through a texture.
constexpr bool CurveWays[] = {true, false};

TEST_F(RenderBright, EveryPresentedChannelGoesThroughTheCurveTheOverlayToo) {
  for (bool inPlace : CurveWays)
    for (double brightness : {2.0, 0.5, 1.0, 3.0}) {
      RenderShortcuts.BrightnessInPlace = inPlace;
      ViewSettings.Brightness = brightness;
      DrawFrame();
      const std::string what = (inPlace ? "in place at " : "through a texture at ") + std::to_string(brightness);
      for (int k = 0; k < 6; ++k) {
        const int want = BrightnessCurve(brightness, Greys[k]);
        EXPECT_TRUE(Near(Pixel(Column(k), 700), {want, want, want}, 0)) << "grey " << int(Greys[k]) << ", " << what;
      }
      // The health's red over the walls: the overlay is bent too.
      EXPECT_TRUE(Near(Pixel(71, 37), {255, 0, 0}, 0)) << what;
    }
  EXPECT_EQ(BrightnessCurve(2, 64), 128);
  EXPECT_EQ(BrightnessCurve(0.5, 128), 64);
  EXPECT_EQ(BrightnessCurve(1, 77), 77);
}

TEST_F(RenderBright, TheCurveIsAppliedOnceAFrameAndLeavesNothingBehind) {
  CameraYaw = 10;
  RenderFrame();
  const std::vector<uint8_t> plain = Frame();
  for (bool inPlace : CurveWays) {
    const char* what = inPlace ? "in place" : "through a texture";
    RenderShortcuts.BrightnessInPlace = inPlace;
    for (double scale : {1.0, 0.5}) {
      ViewSettings.Brightness = 1.7;
      ViewSettings.RenderScale = scale;
      DrawFrame();
      const std::vector<uint8_t> first = Frame();
      DrawFrame();
      EXPECT_TRUE(Frame() == first) << "the second bright frame differs from the first, " << what;
      // Back to the defaults: the frame is the plain one again, pixel for
      // pixel, and GL is as the frame left it.
      ResetViewSettings();
      DrawFrame();
      EXPECT_TRUE(Frame() == plain) << what << ", scale " << scale;
      GLint unit = 0, program = 0, framebuffer = -1, texture = -1;
      glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
      glGetIntegerv(GL_CURRENT_PROGRAM, &program);
      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
      EXPECT_EQ(unit, GL_TEXTURE0) << what;
      EXPECT_EQ(program, 0) << what;
      EXPECT_EQ(framebuffer, 0) << what;
      ShaderGL.ActiveTexture(GL_TEXTURE1);
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
      ShaderGL.ActiveTexture(GL_TEXTURE0);
      EXPECT_EQ(texture, 0) << what;
    }
  }
}

class RenderCrosshair : public RenderTest {};

TEST_F(RenderCrosshair, ShapeSizeAndColour) {
  struct TCase {
    const char* Name;
    TCrosshairShape Shape;
    int32_t Size;
    std::array<uint8_t, 3> Colour;
    std::vector<std::pair<int, int>> Covered, Open;
  };
  const TCase cases[] = {
      {"the original",
       TCrosshairShape::Dot,
       0,
       {0, 0, 0},
       {{959, 539}, {960, 540}},
       {{958, 540}, {961, 540}, {960, 541}}},
      {"a 6-pixel white dot",
       TCrosshairShape::Dot,
       6,
       {255, 255, 255},
       {{957, 537}, {962, 542}},
       {{956, 540}, {963, 540}, {960, 543}}},
      {"a red cross",
       TCrosshairShape::Cross,
       0,
       {255, 0, 0},
       {{952, 539}, {967, 540}, {959, 532}, {960, 547}},
       {{951, 540}, {968, 540}, {960, 548}, {962, 545}, {955, 545}}},
      {"a 32-pixel cross",
       TCrosshairShape::Cross,
       32,
       {0, 255, 255},
       {{944, 538}, {975, 541}, {958, 524}, {961, 555}},
       {{943, 540}, {976, 540}, {957, 530}, {962, 550}}},
      {"none", TCrosshairShape::None, 0, {0, 0, 0}, {}, {{959, 539}, {960, 540}}},
  };
  for (const TCase& c : cases) {
    ViewSettings.Crosshair = c.Shape;
    ViewSettings.CrosshairSize = c.Size;
    std::copy(c.Colour.begin(), c.Colour.end(), ViewSettings.CrosshairColor);
    RenderFrame();
    const std::array<int, 3> colour = {c.Colour[0], c.Colour[1], c.Colour[2]};
    for (auto [x, y] : c.Covered) EXPECT_TRUE(Near(Pixel(x, y), colour, 0)) << c.Name << " at " << x << ", " << y;
    for (auto [x, y] : c.Open) EXPECT_TRUE(Near(Pixel(x, y), PlainSky)) << c.Name << " at " << x << ", " << y;
  }
}

class RenderHudScale : public RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    // As in the overlay tests: font cell n carries red 2n.
    std::vector<TRGBA> font(2000);
    for (int x = 0; x < 2000; ++x) font[x] = {uint8_t(2 * (x / 19)), 255, 255, 255};
    InterfaceTextures = {Solid({255, 0, 0, 255}), Texture(2000, 1, font)};
  }
};

TEST_F(RenderHudScale, HealthTitleAndCornerTextScaleAboutTheirPlaces) {
  // The health at half size: glyphs 23.75 x 37.5 from x 23.75.
  ViewSettings.HudScale = 0.5;
  RenderFrame();
  EXPECT_TRUE(Near(Pixel(25, 18), {106, 0, 0})) << "the first glyph, cell 53";
  EXPECT_TRUE(Near(Pixel(93, 18), {104, 0, 0})) << "the last glyph, cell 52";
  for (auto [x, y] : {std::pair{22, 18}, {96, 18}, {30, 39}})
    EXPECT_TRUE(Near(Pixel(x, y), PlainSky)) << x << ", " << y;

  // A 320 x 240 view, where the title at full size runs off both edges: at
  // 0.4 its glyphs are 15.2 x 24 from x 160 - 106 + 15.2 to 282.
  ViewWidth = 320;
  ViewHeight = 240;
  ViewSettings.HudScale = 0.4;
  TitleUntil = static_cast<int32_t>(Platform().Tick + 3000);
  RenderFrame();
  EXPECT_TRUE(Near(Pixel(70, 130), {int(0.9 * 94), 0, 25})) << "V";
  EXPECT_TRUE(Near(Pixel(281, 130), {int(0.9 * 30), 0, 25})) << "p";
  for (auto [x, y] : {std::pair{68, 130}, {283, 130}, {100, 145}})
    EXPECT_TRUE(Near(Pixel(x, y), PlainSky)) << x << ", " << y;

  // The corner line at twice the size: 38 x 60 glyphs, still 8 pixels clear
  // of the top and right edges.
  ViewWidth = 1920;
  ViewHeight = 1080;
  TitleUntil = 0;
  ViewSettings.HudScale = 2;
  RenderFrame();
  DrawCornerText("ab");
  EXPECT_TRUE(Near(Pixel(1837, 1040), {0, 255, 0})) << "a";
  EXPECT_TRUE(Near(Pixel(1911, 1040), {2, 255, 0})) << "b";
  for (auto [x, y] : {std::pair{1835, 1040}, {1913, 1040}, {1850, 1073}, {1850, 1010}})
    EXPECT_TRUE(Near(Pixel(x, y), PlainSky)) << x << ", " << y;
}

} // namespace
