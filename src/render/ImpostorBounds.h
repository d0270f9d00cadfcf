// The cameras of the impostor passes, and the texels of the weapon's picture
// that its model can cover. Every other texel keeps the pass's clear, alpha
// 0, which the alpha test drops wherever the picture is shown, so the
// overlay rasterises only the part of the weapon's quad that can show the
// model (a scissor round it).
#pragma once

#include <cstdint>

#include "assets/GLHeaders.h"

class TObjekt;

// Square views with these vertical fields of view (degrees) and planes. A
// monster or gore is seen from EntityDistance, aimed EntityAim above its
// origin; the weapon from its own grip, lifted by GunLift and turned by
// GunTurn degrees about +Y.
inline constexpr double EntityFieldOfView = 20, GunFieldOfView = 50;
inline constexpr double PassNearPlane = 0.1, PassFarPlane = 100;
inline constexpr GLfloat EntityAim = 0.5f, EntityDistance = 5;
inline constexpr GLfloat GunLift = 0.05f, GunTurn = -90;

// Columns and rows [X0, X1) x [Y0, Y1) of a picture, counted from its
// bottom left.
struct TTexelBox {
  int32_t X0, Y0, X1, Y1;
};

// The box round every triangle's part before the near plane as the weapon
// pass projects it, lowered by Bob, into its side x side picture, widened by
// two texels, far beyond the rounding of the driver's single-precision
// transforms. The triangles are cut at half the near plane's distance, which
// keeps more of each than the driver does. False when the model has no frame
// or a corner that is not finite.
bool GunPictureBox(const TObjekt& model, int32_t frame, GLfloat bob, int32_t side, TTexelBox& box);

// The scissor round the window pixels of the quad part that shows the box
// of a side x side picture, for a quad with texture corners (0, 0) at Lo and
// (1, 1) at Hi in the plane z = 0 of Modelview, seen through Projection in a
// viewport of Width x Height at the origin. Two pixels wider on each side
// than the box's projection, for the rounding of the texture coordinates
// and the linear filter's neighbours. False where a corner lies at or behind
// the eye (the projection does not keep the quad's shape there).
bool QuadScissor(const TTexelBox& box, int32_t side, const GLfloat (&lo)[2], const GLfloat (&hi)[2],
                 const GLfloat (&modelview)[16], const GLfloat (&projection)[16], int32_t width, int32_t height,
                 GLint (&scissor)[4]);
