// Sky box and billboards. A billboard is turned by +CameraYaw against the
// camera's -CameraYaw, so it stays upright and square to the horizontal view
// direction; it never follows the pitch.
#include "render/Billboards.h"

#include "state/GameState.h"
#include "render/Camera.h"
#include "render/DrawHelpers.h"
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

void FaceCameraAndDraw(const TMultiOb& e, GLuint impostor, GLfloat w) {
  glRotatef(static_cast<GLfloat>(CameraYaw), 0, 1, 0);
  SetPieceColor(e.FloorIndex);
  glEnable(GL_TEXTURE_2D);
  BindForDrawing(impostor);
  DrawBillboardQuad(w);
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
    if (!e || !ModelAt(MonsterModels, MonsterSkins, e->Kind)) continue;
    glPushMatrix();
    glTranslatef(static_cast<GLfloat>(e->Position.X), static_cast<GLfloat>(e->Position.Y + MonsterBillboard.Rise),
                 static_cast<GLfloat>(e->Position.Z));
    FaceCameraAndDraw(*e, MonsterImpostors[i], static_cast<GLfloat>(MonsterBillboard.HalfWidth));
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
    if (!place || !ModelAt(GoreModels, GoreSkins, e->Kind)) continue;
    glPushMatrix();
    glTranslatef(static_cast<GLfloat>(e->Position.X), static_cast<GLfloat>(e->Position.Y),
                 static_cast<GLfloat>(e->Position.Z));
    glTranslatef(0, static_cast<GLfloat>(place->Rise), 0);
    FaceCameraAndDraw(*e, GoreImpostors[i], static_cast<GLfloat>(place->HalfWidth));
    glPopMatrix();
  }
}
