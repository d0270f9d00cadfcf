// STUB
#include "game/Death.h"
void CheckPlayerDeath() {}
