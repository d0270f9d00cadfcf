// STUB
#include "game/Monsters.h"
void UpdateMonsters() {}
void UpdateMonsterStates() {}
void FacePlayer(TMultiOb&) {}
void MoveMonster(TMultiOb&) {}
void SeparateMonsters() {}
