// The sky box and the camera-facing billboards of monsters and gores.
// RenderFrame draws the sky first among the 3D stages and the billboards after
// the map pieces, with the camera transform on the modelview matrix.
#pragma once

void DrawSky();
void DrawMonsterBillboards();
void DrawGoreBillboards();
