// STUB
#include "game/Jumping.h"
void CheckJumpKey() {}
void UpdatePlayerHeight() {}
void UpdateMonsterHeight(TMultiOb&) {}
