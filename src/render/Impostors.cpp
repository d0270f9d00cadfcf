// Impostor passes. Each pass clears the buffer, draws one model into a square
// at the origin with a camera of its own and copies the square into the
// entity's texture; alpha stays 0 wherever the model does not cover it.
//
// The fast passes clear only the square (the main view clears the whole
// buffer after them) and put the square into the storage the target already
// has. Each pass still draws at the window's origin and copies before the
// next one: drawn anywhere else, or into the texture through a framebuffer
// object, the window coordinates round differently and some texels change.
#include "render/Impostors.h"

#include <cstring>
#include <vector>

#include "state/GameState.h"
#include "game/Geometry.h"
#include "platform/Platform.h"
#include "render/DrawHelpers.h"
#include "render/World.h"

TImpostorCopy ImpostorCopy = TImpostorCopy::Fastest;

namespace {

// A software rasteriser copies from the frame buffer into a texture by
// drawing a quad of its own and waiting for it; reading the square back and
// writing it into the texture costs it about half as much. A GPU copies in
// place without a round trip through memory.
bool SoftwareRasteriser() {
  static const bool software = [] {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
      if (std::strstr(renderer, name)) return true;
    return false;
  }();
  return software;
}

TImpostorCopy PassCopy() {
  if (ImpostorCopy != TImpostorCopy::Fastest) return ImpostorCopy;
  return SoftwareRasteriser() ? TImpostorCopy::ReadBack : TImpostorCopy::InPlace;
}

void BeginImpostorPass(int32_t side, double fieldOfView) {
  glClearColor(0, 0, 0, 0);
  if (PassCopy() != TImpostorCopy::Straightforward) {
    // The scissor test is off everywhere else, so it is switched off again.
    glScissor(0, 0, side, side);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  } else {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glViewport(0, 0, side, side);
  // The placement goes onto the projection matrix: the modelview matrix is
  // the identity here (the previous frame's overlay left it so).
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fieldOfView, 1, 0.1, 100);
  glEnable(GL_DEPTH_TEST);
}

// Whether the bound texture's level 0 is an RGBA image of side x side, which a
// copy can overwrite in place with the very texels a new image would get.
bool HasSquareStorage(int32_t side) {
  GLint width = 0, height = 0, red = 0, alpha = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &red);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha);
  return width == side && height == side && red == 8 && alpha == 8;
}

void CopyToTarget(GLuint target, int32_t side) {
  glBindTexture(GL_TEXTURE_2D, target);
  const TImpostorCopy copy = PassCopy();
  if (copy == TImpostorCopy::Straightforward || !HasSquareStorage(side)) {
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, side, side, 0);
  } else if (copy == TImpostorCopy::InPlace) {
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, side, side);
  } else {
    // Rows of 32 or 128 texels need no pixel-store settings of their own.
    static std::vector<uint8_t> square;
    square.resize(static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
    glReadPixels(0, 0, side, side, GL_BGRA, GL_UNSIGNED_BYTE, square.data());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_BGRA, GL_UNSIGNED_BYTE, square.data());
  }
}

// Monsters and gores: the model seen horizontally from 5 units, from the side
// that faces the player.
void RenderEntityImpostors(const std::vector<std::unique_ptr<TMultiOb>>& entities,
                           const std::vector<TTextureName>& targets, int32_t side,
                           const TModelList& models, const std::vector<TTextureName>& skins) {
  for (size_t i = 0; i < entities.size() && i < targets.size(); ++i) {
    const TMultiOb* e = entities[i].get();
    if (!e) continue;
    const TObjekt* model = ModelAt(models, skins, e->Kind);
    if (!model) continue;
    BeginImpostorPass(side, 20);
    glTranslatef(0, -0.5f, -5);
    const double bearing = VectorAngle(PlayerX - e->Position.X, PlayerZ - e->Position.Z);
    glRotatef(static_cast<GLfloat>(e->Rotation.Y), 0, 1, 0);
    glRotatef(static_cast<GLfloat>(-bearing), 0, 1, 0);
    glColor3f(1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    BindForDrawing(skins[static_cast<size_t>(e->Kind)]);
    DrawModelFrame(*model, e->Frame);
    CopyToTarget(targets[i], side);
  }
}

} // namespace

// The weapon bob: a 500 ms triangle wave from 0 down to -83.33 and back,
// advanced only while the player walks. Tick differences are taken modulo
// 2^32 so that the cycle survives the wrap of the tick counter.
void AdvanceBob() {
  const uint32_t now = GetTickCount();
  if (TickDiffUnsigned(now, static_cast<uint32_t>(BobCycleStart)) > 500)
    BobCycleStart = static_cast<int32_t>(now);
  double d = static_cast<double>(
      TickDiffUnsigned(GetTickCount(), static_cast<uint32_t>(BobCycleStart)));
  if (d > 250) d = 500 - d;
  BobOffset = -(d / 3);
}

void RenderMonsterImpostors() {
  if (!GameMap) return;
  RenderEntityImpostors(GameMap->Monsters, MonsterImpostors, MonsterImpostorSize, MonsterModels,
                        MonsterSkins);
}

void RenderGoreImpostors() {
  if (!GameMap) return;
  RenderEntityImpostors(GameMap->Gores, GoreImpostors, GoreImpostorSize, GoreModels, GoreSkins);
}

void RenderGunImpostor() {
  // The set-up runs even without a weapon model: the main view relies on this
  // pass having made the projection matrix current.
  BeginImpostorPass(GunImpostorSize, 50);
  glTranslatef(0, 0.05f, 0);
  glRotatef(-90, 0, 1, 0);
  if (IsMoving) AdvanceBob();
  glTranslatef(0, static_cast<GLfloat>(BobOffset / 2000), 0);
  glColor3f(0.8f, 0.8f, 0.8f);
  glEnable(GL_TEXTURE_2D);
  const TObjekt* model = ModelAt(GunModels, GunSkins, 0);
  if (!model || GunImpostor.empty()) return;
  BindForDrawing(GunSkins[0]);
  DrawModelFrame(*model, GunFrame);
  CopyToTarget(GunImpostor[0], GunImpostorSize);
}
