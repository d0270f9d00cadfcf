// Shots, hits, kills and the gore effects they spawn.
#pragma once

#include <cstdint>

#include "world/Types.h"

constexpr int MaxGores = 30; // one impostor target per gore

void UpdateCombat();
void ResolveShot();
void SpawnGore(TGLVectord3 Position, int32_t Kind);
void ExpireGores();
