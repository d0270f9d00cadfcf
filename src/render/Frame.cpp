// RenderFrame: impostors first (scratch drawing in the back buffer), then the
// main view over the whole window (or its scaled framebuffer), then the
// overlay.
#include "render/Frame.h"

#include <cmath>

#include "state/GameState.h"
#include "assets/Renderer.h"
#include "assets/Startup.h"
#include "render/Billboards.h"
#include "render/Camera.h"
#include "render/Hud.h"
#include "render/Impostors.h"
#include "render/Occlusion.h"
#include "render/ScaledView.h"
#include "render/World.h"

TRenderShortcuts RenderShortcuts;
uint64_t WorldFirstFrames = 0;

namespace {

// The box round every vertex of the map pieces, found once per map.
struct TMapBounds {
  uint64_t MapSerial = 0;
  size_t Pieces = 0, Vertices = 0;
  bool Usable = false; // every vertex finite
  double Min[3] = {0, 0, 0}, Max[3] = {0, 0, 0};
};

TMapBounds Bounds;

size_t VertexCount(const TMap& map) {
  size_t n = 0;
  for (const auto& piece : map.Objects)
    if (piece && !piece->Frames.empty()) n += piece->Frames[0].size();
  return n;
}

const TMapBounds& MapBounds() {
  const size_t vertices = VertexCount(*GameMap);
  if (Bounds.MapSerial == GameMap->Serial && Bounds.Pieces == GameMap->Objects.size() &&
      Bounds.Vertices == vertices)
    return Bounds;
  Bounds = {GameMap->Serial, GameMap->Objects.size(), vertices, true, {HUGE_VAL, HUGE_VAL, HUGE_VAL},
            {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};
  for (const auto& piece : GameMap->Objects) {
    if (!piece || piece->Frames.empty()) continue;
    for (const TGLVectord3& v : piece->Frames[0]) {
      const double c[3] = {v.X, v.Y, v.Z};
      for (int k = 0; k < 3; ++k) {
        Bounds.Usable = Bounds.Usable && std::isfinite(c[k]);
        Bounds.Min[k] = std::fmin(Bounds.Min[k], c[k]);
        Bounds.Max[k] = std::fmax(Bounds.Max[k], c[k]);
      }
    }
  }
  return Bounds;
}

// Whether drawing the map pieces first and then the sky behind them gives
// the literal picture. In the literal order the sky fills the view without
// depth, and the pieces, fully opaque, replace it wherever they cover it.
// Drawn first, the pieces leave the same colours and depths; the sky then
// passes the depth test exactly where no piece was drawn, as long as every
// piece is nearer along each ray than the box face behind it. With the map
// at least Margin inside every face, the depths differ by thousands of steps
// of the depth buffer, far beyond what rounding can turn over.
bool WorldFirstIsSafe() {
  if (RenderShortcuts.LiteralFrame || !RenderShortcuts.OpaqueWorldFirst || !GameMap) return false;
  if (LoadedAssets.OpaqueSkyTextures.empty() || SkyboxTextures != LoadedAssets.OpaqueSkyTextures ||
      WorldTextures != LoadedAssets.OpaqueWorldTextures)
    return false;
  const TMapBounds& b = MapBounds();
  if (!b.Usable) return false;
  if (b.Vertices == 0) return true;
  constexpr double Margin = 5;
  const double centre[3] = {PlayerX, PlayerY + SkyBoxRise, PlayerZ};
  for (int k = 0; k < 3; ++k)
    if (!(b.Min[k] > centre[k] - SkyBoxHalfSide + Margin && b.Max[k] < centre[k] + SkyBoxHalfSide - Margin))
      return false;
  return true;
}

// The colour DrawWorld leaves current, which the literal order hands on.
void RestoreWorldColour() {
  for (auto it = GameMap->Objects.rbegin(); it != GameMap->Objects.rend(); ++it)
    if (*it) {
      const TGLVectord3& c = (*it)->Color;
      glColor3f(static_cast<GLfloat>(c.X), static_cast<GLfloat>(c.Y), static_cast<GLfloat>(c.Z));
      return;
    }
  glColor3f(1, 1, 1);
}

// The main view over the whole window: cleared, with the camera of the
// player's eye on the modelview matrix.
void BeginMainView() {
  // The window, or the smaller framebuffer of the render scale; the aspect
  // ratio is the window's either way.
  int32_t width = ViewWidth, height = ViewHeight;
  BeginMainViewTarget(width, height);
  const TCameraDescription camera = MainCamera();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The weapon pass has left the projection matrix current.
  glLoadIdentity();
  gluPerspective(camera.FieldOfView, static_cast<double>(ViewWidth) / static_cast<double>(ViewHeight), camera.NearPlane,
                 camera.FarPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  // Culling stays off from here on: every face is seen from both sides.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glRotatef(static_cast<GLfloat>(-CameraPitch), 1, 0, 0);
  glRotatef(static_cast<GLfloat>(-CameraYaw), 0, 1, 0);
  glTranslatef(static_cast<GLfloat>(-PlayerX), static_cast<GLfloat>(-PlayerY - camera.EyeHeight),
               static_cast<GLfloat>(-PlayerZ));
  glEnable(GL_TEXTURE_2D);
}

// The sky and the map pieces, in the literal order or, where that gives the
// same picture, the pieces first.
void DrawSkyAndMap() {
  if (!WorldFirstIsSafe()) {
    DrawSky();
    DrawWorld();
    return;
  }
  ++WorldFirstFrames;
  // Every texel of these is opaque and the colours have alpha 1, so the
  // alpha test passes them all and blending puts down the source colour
  // unchanged: switched off, the same pixels come out, and the rasteriser
  // can reject hidden fragments before it shades them.
  const GLboolean alphaTest = glIsEnabled(GL_ALPHA_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  DrawWorld();
  DrawSkyBehindWorld();
  if (alphaTest) glEnable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  RestoreWorldColour();
}

} // namespace

void RenderFrame() {
  // What the map hides, found before the impostor passes so that they can
  // leave out what it hides.
  const bool occlusion = !RenderShortcuts.LiteralFrame && RenderShortcuts.CullOccluded && WorldFirstIsSafe();
  BuildOcclusion(occlusion);
  RenderMonsterImpostors();
  RenderGunImpostor();
  RenderGoreImpostors();
  EndImpostorPasses();

  BeginMainView();
  DrawSkyAndMap();
  // The deferred passes were rasterised while the map was handed over.
  ResolveImpostorPasses();
  DrawMonsterBillboards();
  DrawGoreBillboards();
  DrawPlants();
  DrawDecos();
  EndMainViewTarget();

  DrawHud();
  DrawGunImpostor();
  DrawDamageOverlay();
  DrawMapTitle();
  ClearOcclusion();
}
