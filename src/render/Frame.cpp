// RenderFrame: impostors first (scratch drawing in the back buffer), then the
// main view over the whole window, then the overlay.
#include "render/Frame.h"

#include "state/GameState.h"
#include "assets/Renderer.h"
#include "render/Billboards.h"
#include "render/Hud.h"
#include "render/Impostors.h"
#include "render/World.h"

void RenderFrame() {
  RenderMonsterImpostors();
  RenderGunImpostor();
  RenderGoreImpostors();

  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The weapon pass has left the projection matrix current.
  glLoadIdentity();
  gluPerspective(60, static_cast<double>(ViewWidth) / static_cast<double>(ViewHeight), 0.1, 200);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, ViewWidth, ViewHeight);
  glEnable(GL_DEPTH_TEST);
  // Culling stays off from here on: every face is seen from both sides.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glRotatef(static_cast<GLfloat>(-CameraPitch), 1, 0, 0);
  glRotatef(static_cast<GLfloat>(-CameraYaw), 0, 1, 0);
  glTranslatef(static_cast<GLfloat>(-PlayerX), static_cast<GLfloat>(-PlayerY - 1),
               static_cast<GLfloat>(-PlayerZ));
  glEnable(GL_TEXTURE_2D);

  DrawSky();
  DrawWorld();
  DrawMonsterBillboards();
  DrawGoreBillboards();
  DrawPlants();
  DrawDecos();

  DrawHud();
  DrawGunImpostor();
  DrawDamageOverlay();
  DrawMapTitle();
}
