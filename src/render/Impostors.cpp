// Impostor passes. Each pass clears the buffer, draws one model into a square
// at the origin with a camera of its own and copies the square into the
// entity's texture; alpha stays 0 wherever the model does not cover it.
//
// The fast passes clear only the square (the main view clears the whole
// buffer after them) and put the square into the storage the target already
// has. In the window each pass draws at the origin and copies before the
// next one: drawn anywhere else in it, the window coordinates round
// differently and some texels change. On a software rasteriser the passes
// that must be rendered go instead into scratch framebuffers
// (render/ImpostorScratch.h) and are read back together after one wait.
//
// Two more shortcuts spare whole passes: one whose billboard lies wholly
// outside the main view is left out (render/ImpostorVisibility.h), and one
// whose inputs made a picture before takes that picture
// (render/ImpostorReuse.h).
#include "render/Impostors.h"

#include <cstring>
#include <memory>
#include <vector>

#include "state/GameState.h"
#include "assets/Startup.h"
#include "game/Geometry.h"
#include "render/DrawHelpers.h"
#include "render/ImpostorBounds.h"
#include "render/ImpostorReuse.h"
#include "render/ImpostorScratch.h"
#include "render/ImpostorSquare.h"
#include "render/ImpostorVisibility.h"
#include "render/World.h"

TImpostorCounts ImpostorCounts;

namespace {

// The colours the models are drawn in, part of what a picture is made from.
constexpr GLfloat EntityColour[3] = {1, 1, 1}, GunColour[3] = {0.8f, 0.8f, 0.8f};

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
  if (RenderShortcuts.LiteralFrame) return TImpostorCopy::Straightforward;
  const TImpostorCopy asked = RenderShortcuts.ImpostorCopy != TImpostorCopy::Fastest
                                  ? RenderShortcuts.ImpostorCopy
                                  : (SoftwareRasteriser() ? TImpostorCopy::Deferred : TImpostorCopy::InPlace);
  return asked == TImpostorCopy::Deferred && !DeferredUsable() ? TImpostorCopy::ReadBack : asked;
}

// The set-up of a pass, drawing into a square at the window's origin, or at
// Row of a scratch framebuffer. A pass whose picture is reused sets the same
// state but neither clears nor draws.
void BeginImpostorPass(int32_t side, double fieldOfView, bool clear, GLint row = 0) {
  glClearColor(0, 0, 0, 0);
  if (!clear) {
  } else if (PassCopy() != TImpostorCopy::Straightforward) {
    // The scissor test is off everywhere else, so it is switched off again.
    glScissor(0, row, side, side);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  } else {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glViewport(0, row, side, side);
  // The placement goes onto the projection matrix: the modelview matrix is
  // the identity here (the previous frame's overlay left it so).
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fieldOfView, 1, PassNearPlane, PassFarPlane);
  glEnable(GL_DEPTH_TEST);
}

// One pass from its set-up to its target. Place issues the placement on the
// projection matrix and sets the colour; the skin is bound after it.
template <class TPlace>
void RunPass(int32_t side, double fieldOfView, const TRenderKey* key, GLuint target, GLuint skin,
             const TObjekt& model, int32_t frame, TPlace place) {
  const TRemembered* known = nullptr;
  if (key) {
    glBindTexture(GL_TEXTURE_2D, target);
    known = Recall(*key, side);
  }
  const GLint row = !known && PassCopy() == TImpostorCopy::Deferred ? EnterScratch(side) : -1;
  const bool deferred = row >= 0;
  BeginImpostorPass(side, fieldOfView, !known, deferred ? row : 0);
  place();
  glEnable(GL_TEXTURE_2D);
  BindForDrawing(skin);
  if (known) {
    glBindTexture(GL_TEXTURE_2D, target);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_BGRA, GL_UNSIGNED_BYTE, known->Texels.data());
    ++ImpostorCounts.Reused;
    return;
  }
  DrawModelFrame(model, frame);
  glBindTexture(GL_TEXTURE_2D, target);
  ++ImpostorCounts.Rendered;
  if (deferred) {
    // The viewport a pass in the window leaves behind.
    glViewport(0, 0, side, side);
    DeferPass(side, target, key);
    return;
  }
  const std::vector<uint8_t>* texels = CopyToTarget(PassCopy(), side);
  if (key && texels) Remember(*key, *texels);
}

struct TEntityKind {
  const TModelList& Models;
  const std::vector<TTextureName>& Skins;
  const std::vector<const TObjekt*>& LoadedModels;
  const std::vector<TTextureName>& LoadedSkins;
  bool Gore;
};

// Monsters and gores: the model seen horizontally from 5 units, from the side
// that faces the player.
void RenderEntityImpostors(const std::vector<std::unique_ptr<TMultiOb>>& entities,
                           const std::vector<TTextureName>& targets, int32_t side, const TEntityKind& kind) {
  const bool skip = RenderShortcuts.SkipHiddenImpostors && !RenderShortcuts.LiteralFrame;
  const bool reuse = ReuseOn(PassCopy());
  const TFragmentState state = reuse ? FragmentState() : TFragmentState{};
  for (size_t i = 0; i < entities.size() && i < targets.size(); ++i) {
    const TMultiOb* e = entities[i].get();
    if (!e) continue;
    const TObjekt* model = ModelAt(kind.Models, kind.Skins, e->Kind);
    if (!model) continue;
    if (skip && !ImpostorMayShow(*e, kind.Gore)) {
      ++ImpostorCounts.Skipped;
      continue;
    }
    const double bearing = VectorAngle(PlayerX - e->Position.X, PlayerZ - e->Position.Z);
    const GLfloat heading = static_cast<GLfloat>(e->Rotation.Y), turn = static_cast<GLfloat>(-bearing);
    const GLuint skin = kind.Skins[static_cast<size_t>(e->Kind)];
    TRenderKey key{};
    const bool keyed =
        reuse && LoadedAsset(kind.Models, kind.Skins, kind.LoadedModels, kind.LoadedSkins, e->Kind);
    if (keyed)
      key = MakeKey(false, side, EntityFieldOfView, model, ClampedFrame(*model, e->Frame), skin,
                    KeyPair(FloatBits(heading), FloatBits(turn)), EntityColour, state);
    RunPass(side, EntityFieldOfView, keyed ? &key : nullptr, targets[i], skin, *model, e->Frame, [&] {
      glTranslatef(0, -EntityAim, -EntityDistance);
      glRotatef(heading, 0, 1, 0);
      glRotatef(turn, 0, 1, 0);
      glColor3f(EntityColour[0], EntityColour[1], EntityColour[2]);
    });
  }
}

// The weapon held at the grip, turned side on and lowered by the bob.
void PlaceGun(GLfloat bob) {
  glTranslatef(0, GunLift, 0);
  glRotatef(GunTurn, 0, 1, 0);
  glTranslatef(0, bob, 0);
  glColor3f(GunColour[0], GunColour[1], GunColour[2]);
}

} // namespace

void EndImpostorPasses() { LeaveScratch(); }

void ResolveImpostorPasses() { ResolvePending(); }

void RenderMonsterImpostors() {
  if (!GameMap) return;
  RenderEntityImpostors(GameMap->Monsters, MonsterImpostors, MonsterImpostorSize,
                        {MonsterModels, MonsterSkins, LoadedAssets.MonsterModels, LoadedAssets.MonsterSkins, false});
}

void RenderGoreImpostors() {
  if (!GameMap) return;
  RenderEntityImpostors(GameMap->Gores, GoreImpostors, GoreImpostorSize,
                        {GoreModels, GoreSkins, LoadedAssets.GoreModels, LoadedAssets.GoreSkins, true});
}

void RenderGunImpostor() {
  const TObjekt* model = ModelAt(GunModels, GunSkins, 0);
  // The bob is part of the picture looked up.
  const GLfloat bob = static_cast<GLfloat>(BobOffset / 2000);
  // The set-up runs even without a weapon model: the main view relies on this
  // pass having made the projection matrix current.
  if (!model || GunImpostor.empty()) {
    LeaveScratch();
    BeginImpostorPass(GunImpostorSize, GunFieldOfView, true);
    PlaceGun(bob);
    glEnable(GL_TEXTURE_2D);
    return;
  }
  TRenderKey key{};
  const bool keyed = ReuseOn(PassCopy()) &&
                     LoadedAsset(GunModels, GunSkins, LoadedAssets.GunModels, LoadedAssets.GunSkins, 0);
  if (keyed)
    key = MakeKey(true, GunImpostorSize, GunFieldOfView, model, ClampedFrame(*model, GunFrame), GunSkins[0],
                  FloatBits(bob), GunColour, FragmentState());
  RunPass(GunImpostorSize, GunFieldOfView, keyed ? &key : nullptr, GunImpostor[0], GunSkins[0], *model, GunFrame,
          [&] { PlaceGun(bob); });
}
