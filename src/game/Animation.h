// Animation frames by kind and state for monsters, plants, gores and the gun;
// the bite of attacking monsters.
#pragma once

#include <cstdint>

void AnimateEntities();
void AnimateMonsters(int32_t Kind); // one routine per monster kind 0, 1, 2
void AnimatePlants();
void AnimateGores();
void AnimateGun();
