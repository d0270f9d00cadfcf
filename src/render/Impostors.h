// Model-to-texture impostors of monsters, gores and the weapon, rendered at
// the start of every frame into the lower-left corner of the back buffer and
// copied into their targets. RenderFrame calls them first; each leaves the
// projection matrix current, with the placement multiplied onto it.
//
// How the passes copy and which shortcuts they take is set in
// RenderShortcuts (render/Shortcuts.h); the picture is the same every way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/ImpostorReuse.h" // ForgetImpostorRenders, RememberedImpostorBytes
#include "render/Shortcuts.h"

// Counts of the passes since the last ResetImpostorCounts, by outcome.
struct TImpostorCounts {
  uint64_t Rendered = 0, Reused = 0, Skipped = 0;
};
extern TImpostorCounts ImpostorCounts;

void RenderMonsterImpostors();
// Draws the weapon at the bob the game step computed (game/WeaponBob.h).
void RenderGunImpostor();
void RenderGoreImpostors();
// After the passes: back to the window's framebuffer (deferred passes draw
// elsewhere). Then, before anything samples an impostor: the deferred
// squares waited for and put into their targets. RenderFrame calls both;
// whoever runs the passes alone calls ResolveImpostorPasses after them.
void EndImpostorPasses();
void ResolveImpostorPasses();
