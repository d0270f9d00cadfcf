// Animation frames by kind and state for monsters, plants, gores and the gun;
// the bite of attacking monsters. AnimateEntities runs once per frame from the
// frame loop, after the physics step, also while the player is dead.
#pragma once

#include <cstdint>

void AnimateEntities();
void AnimateMonsters(int32_t Kind); // one routine per monster kind 0, 1, 2
void AnimatePlants();
void AnimateGores();
void AnimateGun();
