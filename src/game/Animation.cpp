// STUB
#include "game/Animation.h"
void AnimateEntities() {}
void AnimateMonsters(int32_t) {}
void AnimatePlants() {}
void AnimateGores() {}
void AnimateGun() {}
