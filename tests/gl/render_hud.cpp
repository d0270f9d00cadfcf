// The overlay in window pixels: aiming point, health, weapon view, damage
// flash and the map title.
#include "render/Hud.h"
#include "render_scene.h"

using namespace scene;

namespace {

class RenderOverlay : public RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Each 19-texel font cell n carries red 2n, so a pixel tells which cell
    // was drawn; green and blue are full.
    std::vector<TRGBA> font(2000);
    for (int x = 0; x < 2000; ++x)
      font[x] = {uint8_t(2 * (x / 19)), 255, 255, 255};
    InterfaceTextures = {Solid({255, 0, 0, 255}), Texture(2000, 1, font)};
  }
  // A weapon model that fills the whole weapon picture, in white.
  void FullWeapon() {
    TObjekt quad;
    AddQuad(quad, 0, {-1, -2, 2}, {-1, -2, -2}, {-1, 2, -2}, {-1, 2, 2}, true);
    GunModels.push_back(Model(quad));
    GunSkins = {Solid({255, 255, 255, 255})};
  }
};

TEST_F(RenderOverlay, FontCellsOfCharacterCodes) {
  const std::pair<unsigned char, int32_t> cases[] = {
      {'a', 0},  {'z', 25}, {'A', 26}, {'Z', 51}, {'0', 52}, {'9', 61},
      {'+', 62}, {'-', 63}, {'.', 64}, {':', 66}, {'=', 67}, {'_', 68},
      {';', 69}, {'!', 70}, {'?', 71}, {'/', 72}, {' ', 80}, {',', 0},
      {'#', 0},  {0xE9, 0}, {'@', 0},
  };
  for (auto [c, cell] : cases)
    EXPECT_EQ(FontCell(c), cell) << "code " << int(c);
}

TEST_F(RenderOverlay, HealthIsRedGlyphsInTheBottomLeftCorner) {
  RenderFrame();
  // "100" at size 250: glyphs 47.5 x 75 from x 47.5, cells 53, 52, 52.
  const int cells[] = {53, 52, 52};
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(Near(Pixel(int(47.5 * (i + 1.5)), 37), {2 * cells[i], 0, 0}))
        << "glyph " << i;
  for (auto [x, y] : {std::pair{48, 1}, {189, 1}, {48, 74}, {189, 74}})
    EXPECT_TRUE(Near(Pixel(x, y), {2 * 53 - 2 * (x > 100), 0, 0}, 3))
        << x << ", " << y;
  for (auto [x, y] : {std::pair{46, 37}, {190, 37}, {100, 75}})
    EXPECT_TRUE(Near(Pixel(x, y), PlainSky)) << x << ", " << y;
}

TEST_F(RenderOverlay, AimingPointIsBlackInTheMiddle) {
  RenderFrame();
  for (auto [x, y] : {std::pair{959, 539}, {960, 540}, {959, 540}, {960, 539}})
    EXPECT_TRUE(Near(Pixel(x, y), {0, 0, 0}, 0)) << x << ", " << y;
  for (auto [x, y] : {std::pair{962, 540}, {957, 540}, {960, 542}, {960, 537}})
    EXPECT_TRUE(Near(Pixel(x, y), PlainSky)) << x << ", " << y;
}

TEST_F(RenderOverlay, TitleRunsAcrossTheMiddleAndFadesInItsThirdSecond) {
  struct TCase {
    uint32_t AfterMs;
    double Alpha;
  };
  const TCase cases[] = {{0, 1}, {1999, 1}, {2500, 0.5}, {3000, 0}, {4000, 0}};
  // The title's colour (0.9, 0, 0.1) on the font's full blue, over the sky.
  auto seen = [](double alpha, int fontRed) {
    return std::array<int, 3>{
        int(alpha * 0.9 * fontRed + (1 - alpha) * PlainSky[0]),
        int((1 - alpha) * PlainSky[1]), int(alpha * 25.5)};
  };
  // The clock may have passed 2^31 or wrap during the title's seconds.
  for (uint32_t start : {Platform().Tick, 3000000000u, 4294966000u}) {
    TitleUntil = static_cast<int32_t>(start + 3000);
    for (const TCase &c : cases) {
      Platform().Tick = start + c.AfterMs;
      RenderFrame();
      const std::string when =
          std::to_string(c.AfterMs) + " ms after " + std::to_string(start);
      // First glyph "V" (cell 47) from x 732, last "p" (cell 15) up to 1264.
      EXPECT_TRUE(Near(Pixel(733, 570), seen(c.Alpha, 94))) << when;
      EXPECT_TRUE(Near(Pixel(1263, 570), seen(c.Alpha, 30))) << when;
      EXPECT_TRUE(Near(Pixel(750, 540), seen(c.Alpha, 94))) << when;
      EXPECT_TRUE(Near(Pixel(750, 599), seen(c.Alpha, 94))) << when;
      for (auto [x, y] :
           {std::pair{731, 570}, {1264, 570}, {750, 539}, {750, 600}})
        EXPECT_TRUE(Near(Pixel(x, y), PlainSky))
            << when << " at " << x << ", " << y;
    }
  }
}

TEST_F(RenderOverlay, WeaponQuadStandsOnTheBottomEdgeScaledToTheViewHeight) {
  struct TCase {
    int32_t Width, Height;
    int Left, Right, Top; // first and last covered column, last covered row
  };
  // 1920 x 1080: x 460 .. 1460, y 0 .. 1000; 1280 x 720: x 306.67 .. 973.33,
  // y 0 .. 666.67; 1024 x 768, not 16:9: x 156.44 .. 867.56, y 0 .. 711.11.
  const TCase cases[] = {{1920, 1080, 460, 1459, 999},
                         {1280, 720, 307, 972, 666},
                         {1024, 768, 156, 867, 710}};
  FullWeapon();
  // The weapon takes the colour of the piece under the player.
  GameMap->Objects.push_back(ColorOnly({1, 1, 1}));
  GameMap->Objects.push_back(ColorOnly({1, 0.5, 1}));
  PlayerFloorIndex = 1;
  const std::array<int, 3> weapon = {
      204, 102, 204}; // grey 0.8 of the weapon pass, tinted
  for (const TCase &c : cases) {
    ViewWidth = c.Width;
    ViewHeight = c.Height;
    RenderFrame();
    const int middle = c.Top / 2;
    const std::string size =
        std::to_string(c.Width) + " x " + std::to_string(c.Height);
    EXPECT_TRUE(Near(Pixel(c.Left, middle), weapon)) << size;
    EXPECT_TRUE(Near(Pixel(c.Right, middle), weapon)) << size;
    EXPECT_TRUE(Near(Pixel(c.Width / 2, c.Top), weapon)) << size;
    EXPECT_TRUE(Near(Pixel(c.Width / 2, 0), weapon)) << size;
    EXPECT_TRUE(Near(Pixel(c.Left - 1, middle), PlainSky)) << size;
    EXPECT_TRUE(Near(Pixel(c.Right + 1, middle), PlainSky)) << size;
    EXPECT_TRUE(Near(Pixel(c.Width / 2, c.Top + 1), PlainSky)) << size;
  }
}

TEST_F(RenderOverlay, DamagePictureFadesOverTheLastSecondBeforeItsEnd) {
  struct TCase {
    const char *Name;
    int64_t Until; // relative to the current tick, or absolute 0
    bool Absolute;
    double Alpha;
  };
  const TCase cases[] = {
      {"start value 0", 0, true, 0},
      {"ends now", 0, false, 0},
      {"500 ms ahead", 500, false, 0.5},
      {"5 s ahead", 5000, false, 1},
  };
  // Also with the clock past 2^31, where the start value 0 must still show
  // nothing and a real flash must still show.
  for (uint32_t now : {Platform().Tick, 3000000000u, 4294967000u}) {
    Platform().Tick = now;
    for (const TCase &c : cases) {
      DamageFlashUntil = static_cast<int32_t>(
          c.Absolute ? c.Until : Platform().Tick + c.Until);
      RenderFrame();
      // The red picture over the sky, away from the weapon, health and title.
      const std::array<int, 3> want = {
          int(c.Alpha * 255 + (1 - c.Alpha) * PlainSky[0]),
          int((1 - c.Alpha) * PlainSky[1]), 0};
      EXPECT_TRUE(Near(Pixel(1700, 900), want)) << c.Name;
      EXPECT_TRUE(Near(Pixel(20, 1070), want)) << c.Name << " at tick " << now;
    }
  }
}

} // namespace
