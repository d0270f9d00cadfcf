// Monsters, gores and the weapon through their impostors, monster and gore
// billboards, and the plants and decorations drawn as placed models.
#include <cmath>

#include "render/Impostors.h"
#include "render_scene.h"

using namespace scene;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Covers the whole picture of an impostor camera.
TObjekt FullCover() { return Wall(-2, 2, -2, 3, 0, true); }

class RenderEntities : public RenderTest {
protected:
  void SetUp() override {
    RenderTest::SetUp();
    White = Solid({255, 255, 255, 255});
  }
  GLuint White = 0;
};

TEST_F(RenderEntities, ImpostorIsClearWhereTheModelIsNotAndTheWorldShowsThrough) {
  WorldTextures = {Solid({0, 0, 255, 255})};
  GameMap->Objects.push_back(Piece(Wall(-20, 20, -20, 20, -8), {1, 1, 1}));
  MonsterModels.push_back(Model(Wall(-0.3, 0.3, 0, 1.2, 0, true)));
  MonsterSkins = {Solid({0, 255, 0, 255})};
  AddMonster(Entity(0, {0, 0, -5}));
  RenderFrame();

  const std::vector<uint8_t> texels = TexImage(MonsterImpostors[0], 128);
  auto texel = [&](int x, int y) { return &texels[(static_cast<size_t>(y) * 128 + x) * 4]; };
  EXPECT_EQ(texel(64, 70)[1], 255);
  EXPECT_EQ(texel(64, 70)[3], 255);
  for (auto [x, y] : {std::pair{5, 5}, {64, 10}, {120, 70}, {64, 122}})
    EXPECT_EQ(texel(x, y)[3], 0) << x << ", " << y;

  // Texel row 70 lies 0.64 above the monster's feet on the billboard.
  const int row = int(ScreenY(-0.35 + 70.5 / 128 * 1.8 - 1, 5));
  EXPECT_TRUE(Near(Pixel(960, row), {0, 255, 0}));
  EXPECT_TRUE(Near(Pixel(int(ScreenX(0.7, 5)), row), {0, 0, 255})); // inside the quad
  // The scratch square in the lower-left corner was drawn over.
  EXPECT_TRUE(Near(Pixel(64, 100), {0, 0, 255}));
}

TEST_F(RenderEntities, SkinTexelsOfAlphaUpToOneHundredthAreDropped) {
  // A nearly transparent front face over an opaque back face: a dropped
  // texel writes no depth, so the back face shows through it. 0.01 lies
  // between the 8-bit levels 2 and 3, and drivers may round the reference
  // to 3, so the texel that must be kept has level 4.
  struct TCase {
    uint8_t FrontAlpha;
    bool BackShows;
  };
  for (const TCase c : {TCase{2, true}, TCase{4, false}}) {
    TObjekt model;
    AddQuad(model, 0, {-0.5, 0, 0.2}, {0.5, 0, 0.2}, {0.5, 1, 0.2}, {-0.5, 1, 0.2}, true, 0.1, 0.4);
    AddQuad(model, 0, {-0.5, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}, {-0.5, 1, 0}, true, 0.6, 0.9);
    MonsterModels.clear();
    MonsterModels.push_back(Model(model));
    MonsterSkins = {Texture(2, 1, {{255, 0, 0, c.FrontAlpha}, {0, 255, 0, 255}})};
    GameMap = std::make_unique<TMap>();
    MonsterImpostors.clear();
    AddMonster(Entity(0, {0, 0, -5}));
    RenderFrame();
    const std::vector<uint8_t> texels = TexImage(MonsterImpostors[0], 128);
    const uint8_t* centre = &texels[(64 * 128 + 64) * 4];
    if (c.BackShows) {
      EXPECT_EQ(centre[1], 255) << "alpha " << int(c.FrontAlpha);
      EXPECT_EQ(centre[3], 255) << "alpha " << int(c.FrontAlpha);
    } else {
      EXPECT_LE(centre[1], 2) << "alpha " << int(c.FrontAlpha);
      EXPECT_LE(centre[3], 2) << "alpha " << int(c.FrontAlpha);
    }
  }
}

TEST_F(RenderEntities, BillboardsSpanTheirHeightsAndTakeTheTintOfTheirFloorPiece) {
  struct TCase {
    const char* Name;
    bool Gore;
    int32_t Kind;
    double Low, High, HalfWidth;
    std::array<int, 3> Tint;
  };
  // Monsters are tinted by their FloorIndex (1 here), gores by piece 0.
  const TCase cases[] = {
      {"monster", false, 0, -0.35, 1.45, 0.9, {128, 255, 64}},
      {"hit gore", true, 0, 0.2, 1.0, 0.4, {64, 128, 255}},
      {"kill gore", true, 1, -0.1, 1.3, 0.7, {64, 128, 255}},
  };
  MonsterModels.push_back(Model(FullCover()));
  MonsterSkins = {White};
  for (int k = 0; k < 2; ++k) GoreModels.push_back(Model(FullCover()));
  GoreSkins = {White, White};
  const double y = 0.5, d = 5;
  for (const TCase& c : cases) {
    GameMap = std::make_unique<TMap>();
    MonsterImpostors.clear();
    GameMap->Objects.push_back(ColorOnly({0.25, 0.5, 1}));
    GameMap->Objects.push_back(ColorOnly({0.5, 1, 0.25}));
    auto e = Entity(c.Kind, {0, y, -d});
    if (c.Gore) {
      GameMap->Gores.push_back(std::move(e));
    } else {
      e->FloorIndex = 1;
      AddMonster(std::move(e));
    }
    RenderFrame();
    const int bottom = int(std::lround(ScreenY(y + c.Low - 1, d)));
    const int top = int(std::lround(ScreenY(y + c.High - 1, d)));
    const int left = int(std::lround(ScreenX(-c.HalfWidth, d)));
    const int right = int(std::lround(ScreenX(c.HalfWidth, d)));
    const int middle = (bottom + top) / 2;
    EXPECT_TRUE(Near(Pixel(960, bottom + 2), c.Tint)) << c.Name;
    EXPECT_TRUE(Near(Pixel(960, top - 2), c.Tint)) << c.Name;
    EXPECT_TRUE(Near(Pixel(left + 2, middle), c.Tint)) << c.Name;
    EXPECT_TRUE(Near(Pixel(right - 2, middle), c.Tint)) << c.Name;
    EXPECT_TRUE(Near(Pixel(960, bottom - 2), PlainSky)) << c.Name;
    EXPECT_TRUE(Near(Pixel(960, top + 2), PlainSky)) << c.Name;
    EXPECT_TRUE(Near(Pixel(left - 2, middle), PlainSky)) << c.Name;
    EXPECT_TRUE(Near(Pixel(right + 2, middle), PlainSky)) << c.Name;
  }
}

TEST_F(RenderEntities, BillboardsStayUprightAndSquareToTheViewDirection) {
  // The billboard must cover exactly what an upright quad turned by the yaw
  // covers, however far the camera looks up or down.
  struct TCase {
    double Yaw, Pitch;
  };
  MonsterModels.push_back(Model(FullCover()));
  MonsterSkins = {White};
  auto greenMask = [&] {
    const std::vector<uint8_t> px = Context->ReadPixels(0, 0, 1920, 1080);
    std::vector<bool> mask(px.size() / 4);
    for (size_t i = 0; i < mask.size(); ++i)
      mask[i] = px[4 * i] < 20 && px[4 * i + 1] > 235 && px[4 * i + 2] < 20;
    return mask;
  };
  for (const TCase c : {TCase{0, 10}, TCase{30, -20}}) {
    const double a = c.Yaw * Pi / 180;
    const TGLVectord3 right{std::cos(a), 0, -std::sin(a)};
    const TGLVectord3 at{-6 * std::sin(a) + 1.5 * right.X, 0, -6 * std::cos(a) + 1.5 * right.Z};
    CameraYaw = c.Yaw;
    CameraPitch = c.Pitch;

    GameMap = std::make_unique<TMap>();
    MonsterImpostors.clear();
    GameMap->Objects.push_back(ColorOnly({0, 1, 0}));
    AddMonster(Entity(0, at));
    RenderFrame();
    const std::vector<bool> billboard = greenMask();

    GameMap = std::make_unique<TMap>();
    MonsterImpostors.clear();
    auto corner = [&](double side, double h) {
      return TGLVectord3{at.X + side * 0.9 * right.X, h, at.Z + side * 0.9 * right.Z};
    };
    TObjekt quad;
    AddQuad(quad, 0, corner(-1, -0.35), corner(1, -0.35), corner(1, 1.45), corner(-1, 1.45));
    GameMap->Objects.push_back(Piece(quad, {0, 1, 0}, -1));
    RenderFrame();
    const std::vector<bool> upright = greenMask();

    size_t covered = 0, differing = 0;
    for (size_t i = 0; i < upright.size(); ++i) {
      covered += upright[i];
      differing += upright[i] != billboard[i];
    }
    EXPECT_GT(covered, 10000u) << "yaw " << c.Yaw;
    EXPECT_LT(differing, covered / 100) << "yaw " << c.Yaw << " pitch " << c.Pitch;
  }
}

TEST_F(RenderEntities, ImpostorShowsTheSideOfTheModelThatFacesThePlayer) {
  struct TCase {
    TGLVectord3 At;
    double Heading, Yaw;
    bool PlusZ;
  };
  // The player stands at the origin; a heading equal to the player's bearing
  // from the monster turns the model's +Z side to the player.
  const TCase cases[] = {
      {{0, 0, -5}, 0, 0, true},
      {{0, 0, -5}, 180, 0, false},
      {{5, 0, 0}, 270, 270, true},
      {{5, 0, 0}, 90, 270, false},
  };
  TObjekt model;
  AddQuad(model, 0, {-0.5, 0, 0.1}, {0.5, 0, 0.1}, {0.5, 1.2, 0.1}, {-0.5, 1.2, 0.1}, true, 0.6, 0.9);
  AddQuad(model, 0, {-0.5, 0, -0.1}, {0.5, 0, -0.1}, {0.5, 1.2, -0.1}, {-0.5, 1.2, -0.1}, true, 0.1,
          0.4);
  MonsterModels.push_back(Model(model));
  MonsterSkins = {Texture(2, 1, {{255, 0, 0, 255}, {0, 255, 0, 255}})};
  const int row = int(ScreenY(0.65 - 1, 5));
  for (const TCase& c : cases) {
    GameMap = std::make_unique<TMap>();
    MonsterImpostors.clear();
    AddMonster(Entity(0, c.At, c.Heading));
    CameraYaw = c.Yaw;
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(960, row), c.PlusZ ? std::array{0, 255, 0} : std::array{255, 0, 0}))
        << "heading " << c.Heading;
  }
}

TEST_F(RenderEntities, EntitiesOutsideTheirListsAreNotDrawn) {
  struct TCase {
    const char* Name;
    void (*Build)(RenderEntities&);
    std::array<int, 3> Probe;
  };
  // Each scene puts one entity straight ahead; the probe is its middle.
  const TCase cases[] = {
      {"monster kind without model",
       [](RenderEntities& t) { t.AddMonster(Entity(9, {0, 0, -5})); }, PlainSky},
      {"monster on a piece that does not exist",
       [](RenderEntities& t) {
         auto e = Entity(0, {0, 0, -5});
         e->FloorIndex = 42;
         t.AddMonster(std::move(e));
       },
       {255, 255, 255}},
      {"monster beyond the impostor targets",
       [](RenderEntities& t) {
         t.AddMonster(Entity(0, {0, 0, 50}));
         GameMap->Monsters.push_back(Entity(0, {0, 0, -5}));
       },
       PlainSky},
      {"gore beyond the 30 targets",
       [](RenderEntities&) {
         for (int i = 0; i < 30; ++i) GameMap->Gores.push_back(Entity(1, {0, 0, 50}));
         GameMap->Gores.push_back(Entity(1, {0, 0, -5}));
       },
       PlainSky},
      {"gore of an unknown kind",
       [](RenderEntities&) { GameMap->Gores.push_back(Entity(2, {0, 0, -5})); }, PlainSky},
  };
  MonsterModels.push_back(Model(FullCover()));
  MonsterSkins = {White};
  for (int k = 0; k < 3; ++k) GoreModels.push_back(Model(FullCover()));
  GoreSkins = {White, White, White};
  for (const TCase& c : cases) {
    GameMap = std::make_unique<TMap>();
    MonsterImpostors.clear();
    GameMap->Objects.push_back(ColorOnly({0, 1, 0}));
    c.Build(*this);
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(960, 500), c.Probe)) << c.Name;
  }
}

class RenderScenery : public RenderEntities {
protected:
  // A stick from height 0 to 2: frame 0 left of the origin, frame 1 right.
  static TObjekt TwoFrames() {
    TObjekt mesh = Wall(-1, -0.6, 0, 2, 0);
    mesh.Frames.push_back(mesh.Frames[0]);
    for (TGLVectord3& v : mesh.Frames[1]) v.X += 1.6;
    return mesh;
  }
  // A stick of length 1 along +Y, thick in X and in Z so that it shows from
  // any side.
  static TObjekt Stick() {
    TObjekt mesh = Wall(-0.1, 0.1, 0, 1, 0);
    AddQuad(mesh, 0, {0, 0, -0.1}, {0, 0, 0.1}, {0, 1, 0.1}, {0, 1, -0.1});
    return mesh;
  }
};

TEST_F(RenderScenery, PlantsDrawTheirFrameClampedAndDecorationsAlwaysFrameZero) {
  enum { None, Left, Right };
  struct TCase {
    bool Deco;
    int32_t Kind, Frame;
    int Shows;
  };
  const TCase cases[] = {
      {false, 0, -1, Left}, {false, 0, 0, Left},  {false, 0, 1, Right}, {false, 0, 7, Right},
      {true, 0, 1, Left},   {false, 1, 0, None}, // a model without frames
      {false, 2, 0, None},                       // no such model
  };
  PlantModels.push_back(Model(TwoFrames()));
  PlantModels.push_back(Model(TObjekt()));
  PlantSkins = {White, White};
  DecoModels.push_back(Model(TwoFrames()));
  DecoSkins = {White};
  const int left = int(ScreenX(-0.8, 5)), right = int(ScreenX(0.8, 5));
  for (const TCase& c : cases) {
    GameMap = std::make_unique<TMap>();
    auto e = Entity(c.Kind, {0, 0, -5});
    e->Frame = c.Frame;
    (c.Deco ? GameMap->Decos : GameMap->Plants).push_back(std::move(e));
    RenderFrame();
    const auto expect = [&](int side) { return c.Shows == side ? std::array{255, 255, 255} : PlainSky; };
    EXPECT_TRUE(Near(Pixel(left, 560), expect(Left))) << "kind " << c.Kind << " frame " << c.Frame;
    EXPECT_TRUE(Near(Pixel(right, 560), expect(Right))) << "kind " << c.Kind << " frame " << c.Frame;
  }
}

TEST_F(RenderScenery, PlacementScalesThenTurnsAboutXThenZThenY) {
  struct TCase {
    TGLVectord3 Rotation, Scale;
    bool Up, High, Right;
  };
  const TCase cases[] = {
      {{0, 0, 0}, {1, 1, 1}, true, false, false},
      {{0, 0, 0}, {1, 2, 1}, true, true, false},
      // About X the stick tips towards the eye, then about Y it swings to +X.
      {{90, 90, 0}, {1, 1, 1}, false, false, true},
      {{0, 0, -90}, {1, 1, 1}, false, false, true},
  };
  PlantModels.push_back(Model(Stick()));
  PlantSkins = {White};
  const double d = 4;
  for (const TCase& c : cases) {
    GameMap = std::make_unique<TMap>();
    auto e = Entity(0, {0, 1, -d});
    e->Rotation = c.Rotation;
    e->Scale = c.Scale;
    GameMap->Plants.push_back(std::move(e));
    RenderFrame();
    const auto at = [&](bool on) { return on ? std::array{255, 255, 255} : PlainSky; };
    const std::string name = "rotation " + std::to_string(c.Rotation.X) + " " +
                             std::to_string(c.Rotation.Y) + " " + std::to_string(c.Rotation.Z);
    EXPECT_TRUE(Near(Pixel(960, int(ScreenY(0.5, d))), at(c.Up))) << name;
    EXPECT_TRUE(Near(Pixel(960, int(ScreenY(1.5, d))), at(c.High))) << name;
    EXPECT_TRUE(Near(Pixel(int(ScreenX(0.5, d)), 540), at(c.Right))) << name;
  }
}

TEST_F(RenderScenery, PlantsAndDecorationsTakeTheColourOfTheFloorUnderThem) {
  // Floor at 0 under x -3 .. 3, and a second one at 0.5: above the 0.3 step
  // allowance, so it does not count.
  auto makeMap = [](double floorX) {
    auto map = std::make_unique<TMap>();
    map->Objects.push_back(Piece(Floor(floorX - 3, floorX + 3, -7, -3, 0), {0.25, 0.5, 1}, 0, 3));
    map->Objects.push_back(Piece(Floor(floorX - 3, floorX + 3, -7, -3, 0.5), {1, 0, 0}, 0, 3));
    map->Plants.push_back(Entity(0, {0, 0, -5}));
    map->Plants.push_back(Entity(0, {-4.5, 0, -5}));
    map->Decos.push_back(Entity(0, {1.5, 0, -5}));
    return map;
  };
  WorldTextures = {White};
  PlantModels.push_back(Model(Wall(-0.2, 0.2, 0, 2, 0)));
  PlantSkins = {White};
  DecoModels.push_back(Model(Wall(-0.2, 0.2, 0, 2, 0)));
  DecoSkins = {White};
  const int row = 600, onFloor = 960, offFloor = int(ScreenX(-4.5, 5)), deco = int(ScreenX(1.5, 5));

  GameMap = makeMap(0);
  FloorHitIndex = 7;
  for (int frame = 0; frame < 2; ++frame) {
    RenderFrame();
    EXPECT_TRUE(Near(Pixel(onFloor, row), {64, 128, 255})) << "frame " << frame;
    EXPECT_TRUE(Near(Pixel(deco, row), {64, 128, 255})) << "frame " << frame;
    EXPECT_TRUE(Near(Pixel(offFloor, row), {255, 255, 255})) << "frame " << frame;
  }
  EXPECT_EQ(FloorHitIndex, 7);

  // A new map of the same shape with its floors moved away: the tints are
  // found again, not carried over.
  GameMap = makeMap(20);
  RenderFrame();
  EXPECT_TRUE(Near(Pixel(onFloor, row), {255, 255, 255}));
  EXPECT_TRUE(Near(Pixel(deco, row), {255, 255, 255}));
}

} // namespace
