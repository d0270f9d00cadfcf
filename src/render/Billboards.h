// The sky box and the camera-facing billboards of monsters and gores.
// RenderFrame draws the sky first among the 3D stages and the billboards after
// the map pieces, with the camera transform on the modelview matrix.
#pragma once

void DrawSky();
// The same sky box drawn after opaque map pieces that lie inside it: with the
// depth test on and depth writes off, it fills only what they left empty.
void DrawSkyBehindWorld();
void DrawMonsterBillboards();
void DrawGoreBillboards();
