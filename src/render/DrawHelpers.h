// Small helpers shared by the drawing stages: texture binding as every stage
// does it, and look-ups that stay inside the asset lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "state/GameState.h"
#include "assets/Renderer.h"

// Entry Index of a texture list, 0 (no texture) when the list is shorter.
inline GLuint TextureAt(const std::vector<TTextureName>& List, int64_t Index) {
  return Index >= 0 && static_cast<uint64_t>(Index) < List.size() ? List[static_cast<size_t>(Index)]
                                                                 : 0;
}

// Model Kind of a list together with its skin, or null when either list lacks
// the entry: such an entity is not drawn.
inline const TObjekt* ModelAt(const TModelList& Models, const std::vector<TTextureName>& Skins,
                              int32_t Kind) {
  if (Kind < 0 || static_cast<size_t>(Kind) >= Models.size() ||
      static_cast<size_t>(Kind) >= Skins.size())
    return nullptr;
  return Models[static_cast<size_t>(Kind)].get();
}

// Every stage that binds a texture for drawing switches its magnification to
// nearest right away; the setting stays with the texture.
inline void BindForDrawing(GLuint Texture) {
  glBindTexture(GL_TEXTURE_2D, Texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// One quad over the whole viewport, texture coordinates 0 to 1 from its
// lower left corner, drawn with both matrices set to the identity and put
// back after.
inline void DrawWholeViewportQuad() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
}
