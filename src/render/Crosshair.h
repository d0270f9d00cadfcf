// The aiming point in the middle of the view, as the player chose it: by
// default the original's 2 x 2 black point.
#pragma once

// Drawn by DrawHud in its pixel projection; leaves texturing off and the
// crosshair's colour current (DrawHud sets both again right after).
void DrawCrosshair();
