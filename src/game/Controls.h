// Keyboard walking with per-direction speed ramps, and the fire key.
// PlayerControls runs once per frame from the frame loop, after mouse look.
#pragma once

void PlayerControls();
void WalkPlayer();
void CheckFireKey();
