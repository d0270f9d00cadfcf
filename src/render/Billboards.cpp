// Sky box and billboards. A billboard is turned by +CameraYaw against the
// camera's -CameraYaw, so it stays upright and square to the horizontal view
// direction; it never follows the pitch.
#include "render/Billboards.h"

#include "state/GameState.h"
#include "render/Camera.h"
#include "game/Geometry.h"
#include "render/DrawHelpers.h"
#include "render/ImpostorBounds.h"
#include "render/World.h"

namespace {

// An upright quad of half-width w standing on the current origin, with the
// impostor picture the right way up (t = 0 is the picture's bottom row).
void DrawBillboardQuad(GLfloat w) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-w, 0, 0);
  glTexCoord2f(1, 0);
  glVertex3f(w, 0, 0);
  glTexCoord2f(1, 1);
  glVertex3f(w, 2 * w, 0);
  glTexCoord2f(0, 1);
  glVertex3f(-w, 2 * w, 0);
  glEnd();
}

// The window pixels that can show the model in the billboard's picture: a
// scissor round the part of the quad that carries the texels the model can
// cover, found from the same inputs as the picture's pass. False where none
// is known (the quad reaches behind the eye, or the model has no frame).
bool BillboardScissor(const TMultiOb& e, const TObjekt& model, int32_t side, GLfloat w, GLint (&rect)[4]) {
  const double bearing = VectorAngle(PlayerX - e.Position.X, PlayerZ - e.Position.Z);
  TTexelBox box;
  if (!EntityPictureBox(model, e.Frame, static_cast<GLfloat>(e.Rotation.Y), static_cast<GLfloat>(-bearing), side, box))
    return false;
  GLfloat modelview[16], projection[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  return QuadScissor(box, side, {-w, 0}, {w, 2 * w}, modelview, projection, ViewWidth, ViewHeight, rect);
}

void FaceCameraAndDraw(const TMultiOb& e, GLuint impostor, GLfloat w, const TObjekt& model, int32_t side) {
  glRotatef(static_cast<GLfloat>(CameraYaw), 0, 1, 0);
  SetPieceColor(e.FloorIndex);
  glEnable(GL_TEXTURE_2D);
  BindForDrawing(impostor);
  // Fragments on texels the model cannot cover have alpha 0 and are dropped
  // by the alpha test; the scissor leaves them out before they are shaded.
  // A billboard whose pass was left out cannot reach the view at all.
  GLint rect[4];
  const bool scissor = !RenderShortcuts.LiteralFrame && RenderShortcuts.ScissorBillboards &&
                       BillboardScissor(e, model, side, w, rect);
  if (scissor) {
    glScissor(rect[0], rect[1], rect[2], rect[3]);
    glEnable(GL_SCISSOR_TEST);
  }
  DrawBillboardQuad(w);
  if (scissor) glDisable(GL_SCISSOR_TEST);
}

} // namespace

namespace {

void DrawSkyBox() {
  glColor3f(0.8f, 0.4f, 0);
  glPushMatrix();
  glTranslatef(static_cast<GLfloat>(PlayerX), static_cast<GLfloat>(PlayerY + SkyBoxRise),
               static_cast<GLfloat>(PlayerZ));
  constexpr GLfloat h = static_cast<GLfloat>(SkyBoxHalfSide);
  // One template quad, the cube's -X face, turned into place for each face;
  // the turns add up from face to face.
  for (int k = 0; k < 6; ++k) {
    if (k < 4) {
      glRotatef(90, 0, 1, 0);
    } else if (k == 4) {
      glRotatef(-90, 0, 0, 1);
      glRotatef(180, 1, 0, 0);
    } else {
      glRotatef(-180, 0, 0, 1);
    }
    BindForDrawing(TextureAt(SkyboxTextures, k));
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-h, -h, h);
    glTexCoord2f(1, 0);
    glVertex3f(-h, -h, -h);
    glTexCoord2f(1, 1);
    glVertex3f(-h, h, -h);
    glTexCoord2f(0, 1);
    glVertex3f(-h, h, h);
    glEnd();
  }
  glPopMatrix();
}

} // namespace

void DrawSky() {
  glDisable(GL_DEPTH_TEST);
  DrawSkyBox();
  glEnable(GL_DEPTH_TEST);
}

void DrawSkyBehindWorld() {
  glDepthMask(GL_FALSE);
  DrawSkyBox();
  glDepthMask(GL_TRUE);
}

void DrawMonsterBillboards() {
  glEnable(GL_TEXTURE_2D);
  if (!GameMap) return;
  const auto& monsters = GameMap->Monsters;
  for (size_t i = 0; i < monsters.size() && i < MonsterImpostors.size(); ++i) {
    const TMultiOb* e = monsters[i].get();
    // Without a model no picture was rendered into the target.
    const TObjekt* model = e ? ModelAt(MonsterModels, MonsterSkins, e->Kind) : nullptr;
    if (!model) continue;
    glPushMatrix();
    glTranslatef(static_cast<GLfloat>(e->Position.X), static_cast<GLfloat>(e->Position.Y + MonsterBillboard.Rise),
                 static_cast<GLfloat>(e->Position.Z));
    FaceCameraAndDraw(*e, MonsterImpostors[i], static_cast<GLfloat>(MonsterBillboard.HalfWidth), *model,
                      MonsterImpostorSize);
    glPopMatrix();
  }
}

void DrawGoreBillboards() {
  glEnable(GL_TEXTURE_2D);
  if (!GameMap) return;
  const auto& gores = GameMap->Gores;
  for (size_t i = 0; i < gores.size() && i < GoreImpostors.size(); ++i) {
    const TMultiOb* e = gores[i].get();
    const TBillboardPlacement* place = e ? GoreBillboard(e->Kind) : nullptr;
    const TObjekt* model = place ? ModelAt(GoreModels, GoreSkins, e->Kind) : nullptr;
    if (!model) continue;
    glPushMatrix();
    glTranslatef(static_cast<GLfloat>(e->Position.X), static_cast<GLfloat>(e->Position.Y),
                 static_cast<GLfloat>(e->Position.Z));
    glTranslatef(0, static_cast<GLfloat>(place->Rise), 0);
    FaceCameraAndDraw(*e, GoreImpostors[i], static_cast<GLfloat>(place->HalfWidth), *model, GoreImpostorSize);
    glPopMatrix();
  }
}
