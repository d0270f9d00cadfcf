// STUB
#include "render/Impostors.h"
void RenderMonsterImpostors() {}
void RenderGunImpostor() {}
void RenderGoreImpostors() {}
