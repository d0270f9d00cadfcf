// Model-to-texture impostors of monsters, gores and the weapon, rendered at
// the start of every frame into the lower-left corner of the back buffer and
// copied into their targets. RenderFrame calls them first; each leaves the
// projection matrix current, with the placement multiplied onto it.
#pragma once

// How the passes clear and copy; the picture is the same every way.
// Straightforward: a clear of the whole buffer and a new texture image per
// copy. InPlace: a clear of the square only and a copy into the target's
// storage. ReadBack: the same, with the square read back and written into the
// target. Fastest (the default): ReadBack on a software rasteriser, InPlace
// on others.
enum class TImpostorCopy { Straightforward, InPlace, ReadBack, Fastest };
extern TImpostorCopy ImpostorCopy;

void RenderMonsterImpostors();
void RenderGunImpostor();
void RenderGoreImpostors();
// One step of the weapon bob, which the weapon pass takes while the player
// walks; a replay without drawing takes it at the same point of the frame.
void AdvanceBob();
