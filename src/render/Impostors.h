// Model-to-texture impostors of monsters, gores and the weapon, rendered at
// the start of every frame into the lower-left corner of the back buffer.
#pragma once

void RenderMonsterImpostors();
void RenderGunImpostor();
void RenderGoreImpostors();
