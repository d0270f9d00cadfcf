// The sky box and the camera-facing billboards of monsters and gores.
#pragma once

void DrawSky();
void DrawMonsterBillboards();
void DrawGoreBillboards();
