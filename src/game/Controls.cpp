// STUB
#include "game/Controls.h"
void PlayerControls() {}
void WalkPlayer() {}
void CheckFireKey() {}
