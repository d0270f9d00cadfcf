// Scenes for the drawing tests: meshes, small textures made with the game's
// own upload, and a fixture that gives each test a fresh game state on one
// real context per process, started as the game's first frame would be.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "state/GameState.h"
#include "assets/Renderer.h"
#include "assets/Textures.h"
#include "render/Frame.h"
#include "render/ViewSettings.h"
#include "support/GLContext.h"

namespace scene {

using TRGBA = std::array<uint8_t, 4>;

// Pixels per unit at distance 1 of the 60-degree main view, 1080 rows high.
inline const double Focal = 540.0 / std::tan(30.0 * 3.14159265358979323846 / 180.0);

// A quad p0..p3 (counter-clockwise as seen from its front) with texture
// corners (u0, v0) .. (u1, v1); two-sided adds the back faces, so that the
// first frame's face culling cannot remove it.
inline void AddQuad(TObjekt& mesh, size_t frame, TGLVectord3 p0, TGLVectord3 p1, TGLVectord3 p2,
                    TGLVectord3 p3, bool twoSided = false, double u0 = 0, double u1 = 1,
                    double v0 = 0, double v1 = 1) {
  if (mesh.Frames.size() <= frame) mesh.Frames.resize(frame + 1);
  auto& verts = mesh.Frames[frame];
  const int32_t v = static_cast<int32_t>(verts.size());
  const int32_t t = static_cast<int32_t>(mesh.TexCoords.size());
  verts.insert(verts.end(), {p0, p1, p2, p3});
  mesh.TexCoords.insert(mesh.TexCoords.end(), {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
  mesh.Faces.push_back({v, t, v + 1, t + 1, v + 2, t + 2});
  mesh.Faces.push_back({v, t, v + 2, t + 2, v + 3, t + 3});
  if (twoSided) {
    mesh.Faces.push_back({v, t, v + 2, t + 2, v + 1, t + 1});
    mesh.Faces.push_back({v, t, v + 3, t + 3, v + 2, t + 2});
  }
}

// An upright quad facing +Z at depth z.
inline TObjekt Wall(double x0, double x1, double y0, double y1, double z, bool twoSided = false) {
  TObjekt mesh;
  AddQuad(mesh, 0, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, twoSided);
  return mesh;
}

// A horizontal quad facing up at height y.
inline TObjekt Floor(double x0, double x1, double z0, double z1, double y) {
  TObjekt mesh;
  AddQuad(mesh, 0, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0});
  return mesh;
}

inline std::unique_ptr<TObjekt> Piece(TObjekt mesh, TGLVectord3 color, int32_t textureIndex = 0,
                                      int32_t kind = 0) {
  auto piece = std::make_unique<TObjekt>(std::move(mesh));
  piece->Color = color;
  piece->TextureIndex = textureIndex;
  piece->PieceKind = kind;
  return piece;
}

// A piece that draws nothing: it only lends its Color to whatever looks it up.
inline std::unique_ptr<TObjekt> ColorOnly(TGLVectord3 color) {
  auto piece = std::make_unique<TObjekt>();
  piece->Frames.resize(1);
  piece->Color = color;
  return piece;
}

inline std::unique_ptr<TMultiOb> Entity(int32_t kind, TGLVectord3 position, double heading = 0) {
  auto e = std::make_unique<TMultiOb>();
  e->Kind = kind;
  e->Position = position;
  e->Rotation = {0, heading, 0};
  e->Scale = {1, 1, 1};
  return e;
}

inline std::unique_ptr<TObjekt> Model(TObjekt mesh) { return std::make_unique<TObjekt>(std::move(mesh)); }

// Channels within tol of the expected red, green, blue.
inline ::testing::AssertionResult Near(const TRGBA& got, std::array<int, 3> want, int tol = 2) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(got[c] - want[c]) > tol)
      return ::testing::AssertionFailure()
             << "got (" << int(got[0]) << ", " << int(got[1]) << ", " << int(got[2]) << ") want ("
             << want[0] << ", " << want[1] << ", " << want[2] << ")";
  return ::testing::AssertionSuccess();
}

// The sky box without pictures: texture 0 leaves texturing without effect,
// so the sky shows its plain colour (0.8, 0.4, 0).
inline constexpr std::array<int, 3> PlainSky = {204, 102, 0};

class RenderTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Context = new TGLTestContext(1920, 1080); }
  static void TearDownTestSuite() {
    delete Context;
    Context = nullptr;
  }

  void SetUp() override {
    ResetGameState();
    ResetViewSettings();
    ResetRenderShortcuts();
    ViewWidth = 1920;
    ViewHeight = 1080;
    PlayerHealth = 100;
    GameMap = std::make_unique<TMap>();
    // As at program start: identity matrices, modelview current, culling on.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyInitialRenderState();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    MonsterImpostorSize = GunImpostorSize = 128;
    GoreImpostorSize = 32;
    GunImpostor = {Target(GunImpostorSize)};
    for (int i = 0; i < 30; ++i) GoreImpostors.push_back(Target(GoreImpostorSize));
  }

public: // helpers, also for scene builders outside the test body

  void TearDown() override {
    if (!Owned.empty()) glDeleteTextures(static_cast<GLsizei>(Owned.size()), Owned.data());
    Owned.clear();
    ResetGameState();
    ResetViewSettings();
  }

  GLuint Target(int32_t side) {
    GLuint name = 0;
    CreateRenderTexture(side, name);
    Owned.push_back(name);
    return name;
  }

  // Texels given bottom row first.
  GLuint Texture(uint16_t w, uint16_t h, const std::vector<TRGBA>& texels) {
    std::vector<uint8_t> bytes;
    for (const TRGBA& t : texels) bytes.insert(bytes.end(), t.begin(), t.end());
    const GLuint name = UploadTexture(w, h, bytes.data());
    Owned.push_back(name);
    return name;
  }
  GLuint Solid(TRGBA c) { return Texture(1, 1, {c}); }

  void AddMonster(std::unique_ptr<TMultiOb> e) {
    GameMap->Monsters.push_back(std::move(e));
    MonsterImpostors.push_back(Target(MonsterImpostorSize));
  }

  TRGBA Pixel(int x, int y) { return Context->Pixel(x, y); }
  TScriptedPlatform& Platform() { return Context->Platform; }

  // Texels of a texture, bottom row first.
  std::vector<uint8_t> TexImage(GLuint name, int side) {
    std::vector<uint8_t> texels(static_cast<size_t>(side) * side * 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
  }

  static inline TGLTestContext* Context = nullptr;
  std::vector<GLuint> Owned;
};

// Screen position of a point straight ahead at distance d, height h above the
// eye and x to the right (yaw and pitch 0).
inline double ScreenX(double x, double d) { return 960 + Focal * x / d; }
inline double ScreenY(double h, double d) { return 540 + Focal * h / d; }

} // namespace scene
