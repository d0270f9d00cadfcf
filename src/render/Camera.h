// The main view's camera: the perspective RenderFrame sets up and the frustum
// the impostor passes test billboards against. Both read these values, so a
// change to one is a change to the other.
#pragma once

struct TCameraDescription {
  double FieldOfView; // vertical, in degrees
  double NearPlane, FarPlane;
  double EyeHeight; // above the player's position
};

inline constexpr TCameraDescription MainCamera{60, 0.1, 200, 1};

// The sky box: a cube of this half side round a centre this far above the
// player.
inline constexpr double SkyBoxHalfSide = 100;
inline constexpr double SkyBoxRise = 40;
