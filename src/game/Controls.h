// Keyboard walking with per-direction speed ramps, and the fire key.
#pragma once

void PlayerControls();
void WalkPlayer();
void CheckFireKey();
