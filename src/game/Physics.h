// The per-frame physics step: wall collision for the player and the monsters,
// then their heights. UpdatePhysics runs once per frame from the frame loop,
// after the monsters, also while the player is dead.
#pragma once

void UpdatePhysics();
void PushPlayerFromWalls();
void UpdateMonsterPhysics();
