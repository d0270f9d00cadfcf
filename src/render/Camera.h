// The main view's camera: the perspective RenderFrame sets up and the frustum
// the impostor passes test billboards against. Both read MainCamera(), so a
// change to one is a change to the other.
#pragma once

#include "render/ViewSettings.h"

struct TCameraDescription {
  double FieldOfView; // vertical, in degrees
  double NearPlane, FarPlane;
  double EyeHeight; // above the player's position
};

// The field of view is the player's (60 unless an option says otherwise).
inline TCameraDescription MainCamera() { return {ViewSettings.FieldOfView, 0.1, 200, 1}; }

// The sky box: a cube of this half side round a centre this far above the
// player.
inline constexpr double SkyBoxHalfSide = 100;
inline constexpr double SkyBoxRise = 40;
