// Model-to-texture impostors of monsters, gores and the weapon, rendered at
// the start of every frame into the lower-left corner of the back buffer and
// copied into their targets. RenderFrame calls them first; each leaves the
// projection matrix current, with the placement multiplied onto it.
#pragma once

void RenderMonsterImpostors();
void RenderGunImpostor();
void RenderGoreImpostors();
