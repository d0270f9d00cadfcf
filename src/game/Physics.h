// The per-frame physics step: wall collision for the player and the monsters,
// then their heights.
#pragma once

void UpdatePhysics();
void PushPlayerFromWalls();
void UpdateMonsterPhysics();
