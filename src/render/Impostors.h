// Model-to-texture impostors of monsters, gores and the weapon, rendered at
// the start of every frame into the lower-left corner of the back buffer and
// copied into their targets. RenderFrame calls them first; each leaves the
// projection matrix current, with the placement multiplied onto it.
#pragma once

// False selects the straightforward passes: a clear of the whole buffer and a
// new texture image per copy. The fast ones clear only the square and copy
// into the target's storage; the picture is the same either way.
extern bool FastImpostorPasses;

void RenderMonsterImpostors();
void RenderGunImpostor();
void RenderGoreImpostors();
