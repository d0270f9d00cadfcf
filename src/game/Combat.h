// Shots, hits, kills and the gore effects they spawn. UpdateCombat runs once
// per frame from the frame loop, after the animation, also while the player
// is dead; it starts with the death check.
#pragma once

#include <cstdint>

#include "world/Types.h"
#include "world/Definitions.h"


void UpdateCombat();
void ResolveShot();
void SpawnGore(TGLVectord3 Position, int32_t Kind);
void ExpireGores();
