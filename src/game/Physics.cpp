// STUB
#include "game/Physics.h"
void UpdatePhysics() {}
void PushPlayerFromWalls() {}
void UpdateMonsterPhysics() {}
