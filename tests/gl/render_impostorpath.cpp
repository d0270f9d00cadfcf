// The impostor passes every way against the straightforward ones, on the
// default content pack: the same frames give the same presented picture,
// pixel for pixel, the same texels in every impostor target, and leave the
// GL state the main view relies on exactly as the straightforward passes do.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "state/GameState.h"
#include "app/Unit1.h"
#include "assets/Renderer.h"
#include "assets/Startup.h"
#include "assets/Textures.h"
#include "game/WeaponBob.h"
#include "render/Frame.h"
#include "platform/Platform.h"
#include "render/Impostors.h"
#include "support/GLContext.h"

namespace {

constexpr int Width = 1920, Height = 1080;

// What the passes leave behind for the main view.
struct TPassState {
  GLint MatrixMode = 0, Framebuffer = 0, Texture = 0;
  std::array<GLint, 4> Viewport{};
  std::array<GLfloat, 16> Projection{}, Modelview{};
  std::array<GLfloat, 4> Colour{}, ClearColour{};
  std::array<GLboolean, 6> Enabled{};

  bool operator==(const TPassState&) const = default;
};

TPassState ReadPassState() {
  TPassState s;
  glGetIntegerv(GL_MATRIX_MODE, &s.MatrixMode);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.Framebuffer);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.Texture);
  glGetIntegerv(GL_VIEWPORT, s.Viewport.data());
  glGetFloatv(GL_PROJECTION_MATRIX, s.Projection.data());
  glGetFloatv(GL_MODELVIEW_MATRIX, s.Modelview.data());
  glGetFloatv(GL_CURRENT_COLOR, s.Colour.data());
  glGetFloatv(GL_COLOR_CLEAR_VALUE, s.ClearColour.data());
  const GLenum caps[] = {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_TEXTURE_2D};
  for (size_t i = 0; i < s.Enabled.size(); ++i) s.Enabled[i] = glIsEnabled(caps[i]);
  return s;
}

struct TFrameResult {
  TPassState AfterPasses;
  std::vector<uint8_t> Picture;
  std::vector<std::vector<uint8_t>> Targets;
};

std::vector<GLuint*> AllTargets() {
  std::vector<GLuint*> targets;
  for (auto* list : {&MonsterImpostors, &GunImpostor, &GoreImpostors})
    for (GLuint& t : *list) targets.push_back(&t);
  return targets;
}

GLint TargetSide(GLuint target) {
  glBindTexture(GL_TEXTURE_2D, target);
  GLint side = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &side);
  return side;
}

// Paints every target, so that a target a pass fails to write keeps a
// picture no pass could have made.
void ScrambleTargets() {
  for (GLuint* t : AllTargets()) {
    const GLint side = TargetSide(*t);
    const std::vector<uint8_t> magenta = [&] {
      std::vector<uint8_t> v(static_cast<size_t>(side) * side * 4);
      for (size_t i = 0; i < v.size(); i += 4) v[i] = v[i + 2] = v[i + 3] = 255;
      return v;
    }();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, magenta.data());
  }
}

class ImpostorPathTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Context = new TGLTestContext(Width, Height);
    ResetGameState();
    GraphicsEnabled = true;
    AppDir = std::string(VRESK_BIN_DIR) + "/";
    Form = new TForm1();
    Form1 = Form;
    if (!std::filesystem::exists(std::string(VRESK_BIN_DIR) + "/data/Maps/E1M1")) return;
    LoadModels();
    LoadTextures();
    StartMap();
    CheckLoadedData();
    ViewWidth = Width;
    ViewHeight = Height;
    LevelMonsters = GameMap->Monsters.size();
  }
  static void TearDownTestSuite() {
    ResetRenderShortcuts();
    Form1 = nullptr;
    ResetGameState();
    delete Form;
    delete Context;
  }
  void SetUp() override {
    ASSERT_TRUE(GameMap) << "no content pack under " VRESK_BIN_DIR "/data: build the vresk_data target first";
  }

  // Renders one frame's passes and then the whole frame, from scrambled
  // targets, the given way. A frame before each sets the state every later
  // frame starts from; set() then places the scene and may change that, and
  // the weapon bob takes its step as the frame loop takes it.
  TFrameResult Render(TImpostorCopy copy, const std::function<void()>& set) {
    RenderShortcuts.ImpostorCopy = copy;
    TFrameResult r;
    RenderFrame();
    set();
    UpdateWeaponBob();
    ScrambleTargets();
    RenderMonsterImpostors();
    RenderGunImpostor();
    RenderGoreImpostors();
    ResolveImpostorPasses();
    r.AfterPasses = ReadPassState();

    RenderFrame();
    set();
    UpdateWeaponBob();
    ScrambleTargets();
    RenderFrame();
    glFinish();
    r.Picture = Context->ReadPixels(0, 0, Width, CurrentDrawableHeight());
    for (GLuint* t : AllTargets()) {
      const GLint side = TargetSide(*t);
      std::vector<uint8_t> texels(static_cast<size_t>(side) * side * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
      r.Targets.push_back(std::move(texels));
    }
    return r;
  }

  static void AddMonster(int32_t kind, TGLVectord3 at, double heading, int32_t frame) {
    auto m = std::make_unique<TMultiOb>();
    m->Kind = kind;
    m->Position = at;
    m->Rotation = {0, heading, 0};
    m->Scale = {1, 1, 1};
    m->Frame = frame;
    GameMap->Monsters.push_back(std::move(m));
    if (MonsterImpostors.size() < GameMap->Monsters.size()) {
      MonsterImpostors.push_back(0);
      CreateRenderTexture(MonsterImpostorSize, MonsterImpostors.back());
    }
  }

  static void AddGore(int32_t kind, TGLVectord3 at, int32_t frame) {
    auto g = std::make_unique<TMultiOb>();
    g->Kind = kind;
    g->Position = at;
    g->Rotation = {0, at.X * 40, 0};
    g->Scale = {1, 1, 1};
    g->Frame = frame;
    g->AnimStart = static_cast<int32_t>(GetTickCount());
    GameMap->Gores.push_back(std::move(g));
  }

  // The window's drawable made this many rows high (the view's height is
  // set apart from it).
  static void ResizeWindow(int32_t rows) {
    Context->Platform.SetWindowBounds({0, 0, Width, rows});
    ASSERT_EQ(CurrentDrawableHeight(), rows);
  }

  // A small crowd in view, and the player walking.
  static void AddCrowd() {
    for (int i = 0; i < 12; ++i) AddMonster(i % 3, {(i % 6 - 2.5) * 0.9, 0, -3.5 - 1.4 * (i / 6)}, i * 61.0, i * 7);
    for (int i = 0; i < 8; ++i) AddGore(i % 2, {(i - 4) * 0.4, 0.1 * (i % 3), -2.5 - 0.2 * i}, i * 2);
  }

  static void Walking() {
    PlayerX = PlayerZ = 0;
    PlayerY = 0;
    CameraYaw = 8;
    CameraPitch = 0;
    IsMoving = true;
    BobCycleStart = static_cast<int32_t>(GetTickCount() - 120);
  }

  // How many targets differ between the two renders; the pictures must agree.
  static size_t DifferingTargets(const TFrameResult& fast, const TFrameResult& reference, const std::string& what) {
    EXPECT_TRUE(fast.Picture == reference.Picture) << what << ": pixels differ";
    size_t differing = 0;
    for (size_t t = 0; t < fast.Targets.size() && t < reference.Targets.size(); ++t)
      differing += fast.Targets[t] != reference.Targets[t];
    return differing;
  }

  void TearDown() override {
    if (!GameMap) return;
    ResizeWindow(Height);
    ViewHeight = Height;
    ResetRenderShortcuts();
    GameMap->Gores.clear();
    GameMap->Monsters.resize(LevelMonsters);
  }

  static inline TGLTestContext* Context = nullptr;
  static inline TForm1* Form = nullptr;
  static inline size_t LevelMonsters = 0;
};

TEST_F(ImpostorPathTest, EveryWayPresentsTheSamePicture) {
  // A crowd in view: every monster kind in many frames and headings, a full
  // gore list, the player walking so that the weapon bobs.
  for (int i = 0; i < 48; ++i)
    AddMonster(i % 3, {(i % 12 - 5.5) * 0.9, 0, -3.5 - 1.4 * (i / 12)}, i * 47.0, i * 5);
  for (int i = 0; i < 30; ++i) AddGore(i % 2, {(i - 15) * 0.3, 0.2 * (i % 3), -2.5 - 0.1 * i}, i % 20);

  struct {
    const char* What;
    std::function<void()> Set;
  } frames[] = {
      {"the crowd ahead, walking", [] {
         PlayerX = PlayerZ = 0;
         PlayerY = 0;
         CameraYaw = CameraPitch = 0;
         IsMoving = true;
         BobCycleStart = static_cast<int32_t>(GetTickCount() - 180);
       }},
      {"turned and looking down from elsewhere", [] {
         PlayerX = 2.5;
         PlayerZ = -6;
         PlayerY = 0.4;
         CameraYaw = 140;
         CameraPitch = -25;
         IsMoving = false;
       }},
      // The first frame finds the state start-up made: culling on, blending
      // off, identity matrices.
      {"the first frame", [] {
         PlayerX = PlayerZ = 0;
         CameraYaw = 20;
         CameraPitch = 0;
         ApplyInitialRenderState();
         glMatrixMode(GL_PROJECTION);
         glLoadIdentity();
         glMatrixMode(GL_MODELVIEW);
         glLoadIdentity();
       }},
      // A target of another size cannot be copied into in place: that pass
      // makes a new image, as the straightforward one does.
      {"a target of another size", [] {
         PlayerX = PlayerZ = 0;
         CameraYaw = 355;
         CameraPitch = 0;
         glBindTexture(GL_TEXTURE_2D, MonsterImpostors[LevelMonsters + 4]);
         glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
       }},
  };

  for (const auto& f : frames) {
    const TFrameResult reference = Render(TImpostorCopy::Straightforward, f.Set);
    EXPECT_EQ(reference.AfterPasses.MatrixMode, GL_PROJECTION) << f.What;
    EXPECT_EQ(reference.AfterPasses.Framebuffer, 0) << f.What;
    for (TImpostorCopy copy : {TImpostorCopy::InPlace, TImpostorCopy::ReadBack, TImpostorCopy::Deferred}) {
      const std::string what = std::string(f.What) + (copy == TImpostorCopy::InPlace    ? ", copied in place"
                                                      : copy == TImpostorCopy::ReadBack ? ", read back"
                                                                                        : ", deferred");
      const TFrameResult fast = Render(copy, f.Set);
      EXPECT_TRUE(fast.AfterPasses == reference.AfterPasses) << what;
      ASSERT_EQ(fast.Picture.size(), reference.Picture.size());
      size_t differing = 0;
      for (size_t i = 0; i < fast.Picture.size(); i += 4)
        differing += std::memcmp(&fast.Picture[i], &reference.Picture[i], 4) != 0;
      EXPECT_EQ(differing, 0u) << what << ": pixels differ";
      ASSERT_EQ(fast.Targets.size(), reference.Targets.size());
      for (size_t t = 0; t < fast.Targets.size(); ++t)
        EXPECT_TRUE(fast.Targets[t] == reference.Targets[t]) << what << ": target " << t;
    }
  }

  // The comparison means something only if the impostors fill much of the
  // picture: without the crowd it looks quite different.
  const TFrameResult crowd = Render(TImpostorCopy::Fastest, frames[0].Set);
  GameMap->Gores.clear();
  GameMap->Monsters.resize(LevelMonsters);
  const TFrameResult empty = Render(TImpostorCopy::Fastest, frames[0].Set);
  size_t changed = 0;
  for (size_t i = 0; i < crowd.Picture.size(); i += 4)
    changed += std::memcmp(&crowd.Picture[i], &empty.Picture[i], 4) != 0;
  EXPECT_GT(changed, static_cast<size_t>(Width * Height / 10));

  for (size_t i = LevelMonsters; i < MonsterImpostors.size(); ++i) glDeleteTextures(1, &MonsterImpostors[i]);
  MonsterImpostors.resize(LevelMonsters);
}

// A pass comes out differently in a drawable of another height: a picture
// remembered before the window was resized is not one the literal pass makes
// after it, and must not be reused there.
TEST_F(ImpostorPathTest, ReusesNoPictureAcrossAResize) {
  AddCrowd();
  for (TImpostorCopy copy : {TImpostorCopy::ReadBack, TImpostorCopy::Deferred}) {
    const std::string what = copy == TImpostorCopy::ReadBack ? "read back" : "deferred";
    ForgetImpostorRenders();
    ResizeWindow(Height);
    ViewHeight = Height;
    Render(copy, Walking); // remembers the pictures at full height

    ResizeWindow(1000);
    ViewHeight = 1000;
    const TFrameResult reference = Render(TImpostorCopy::Straightforward, Walking);
    ImpostorCounts = {};
    const TFrameResult fast = Render(copy, Walking);
    EXPECT_EQ(DifferingTargets(fast, reference, what), 0u) << what << ": targets differ after the resize";
    // Pictures remembered at the new height are reused.
    EXPECT_GT(ImpostorCounts.Reused, 0u) << what;
  }
}

// The deferred passes draw into scratch framebuffers as tall as the window's
// drawable, whatever height the view was given.
TEST_F(ImpostorPathTest, DeferredPassesTakeTheDrawablesHeight) {
  AddCrowd();
  ResizeWindow(1000);
  ViewHeight = Height;
  ForgetImpostorRenders();
  RenderShortcuts.ReuseImpostorRenders = false;
  const TFrameResult reference = Render(TImpostorCopy::Straightforward, Walking);
  ImpostorCounts = {};
  const TFrameResult deferred = Render(TImpostorCopy::Deferred, Walking);
  EXPECT_GT(ImpostorCounts.Rendered, 0u);
  EXPECT_EQ(DifferingTargets(deferred, reference, "deferred"), 0u) << "of " << reference.Targets.size();
}

} // namespace
