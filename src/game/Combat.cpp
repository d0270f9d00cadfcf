// STUB
#include "game/Combat.h"
void UpdateCombat() {}
void ResolveShot() {}
void SpawnGore(TGLVectord3, int32_t) {}
void ExpireGores() {}
