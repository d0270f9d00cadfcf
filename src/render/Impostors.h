// Model-to-texture impostors of monsters, gores and the weapon, rendered at
// the start of every frame into the lower-left corner of the back buffer and
// copied into their targets. RenderFrame calls them first; each leaves the
// projection matrix current, with the placement multiplied onto it.
#pragma once

#include <cstddef>
#include <cstdint>

// How the passes clear and copy; the picture is the same every way.
// Straightforward: a clear of the whole buffer and a new texture image per
// copy. InPlace: a clear of the square only and a copy into the target's
// storage. ReadBack: the same, with the square read back and written into the
// target. Deferred: each pass drawn into a scratch framebuffer of its own,
// laid out like the window's corner, and all squares read back after the map
// is drawn, with one wait for the rasteriser instead of one per pass (needs
// framebuffer objects, the clip origin and fences; ReadBack without them).
// Fastest (the default): Deferred on a software rasteriser, InPlace on
// others.
enum class TImpostorCopy { Straightforward, InPlace, ReadBack, Deferred, Fastest };
extern TImpostorCopy ImpostorCopy;

// Two shortcuts that leave every presented pixel as it is (both on by
// default; LiteralFrame in render/Frame.h switches them off with the rest):
// SkipHiddenImpostors leaves out the pass of a monster or gore whose
// billboard cannot reach the main view of this frame (its target keeps an
// older picture, which nothing shows); ReuseImpostorRenders puts a picture
// rendered earlier from exactly the same inputs into the target instead of
// rendering it again. Reuse needs the squares read back (the ReadBack way of
// copying) and the models and skins the loader made.
extern bool SkipHiddenImpostors;
extern bool ReuseImpostorRenders;
// At most this many bytes of remembered pictures; the least recently used
// go first.
inline constexpr size_t ImpostorReuseBudget = 64u << 20;

// Counts of the passes since the last ResetImpostorCounts, by outcome.
struct TImpostorCounts {
  uint64_t Rendered = 0, Reused = 0, Skipped = 0;
};
extern TImpostorCounts ImpostorCounts;
// Forgets every remembered picture.
void ForgetImpostorRenders();
size_t RememberedImpostorBytes();

void RenderMonsterImpostors();
void RenderGunImpostor();
void RenderGoreImpostors();
// After the passes: back to the window's framebuffer (deferred passes draw
// elsewhere). Then, before anything samples an impostor: the deferred
// squares waited for and put into their targets. RenderFrame calls both;
// whoever runs the passes alone calls ResolveImpostorPasses after them.
void EndImpostorPasses();
void ResolveImpostorPasses();
// One step of the weapon bob, which the weapon pass takes while the player
// walks; a replay without drawing takes it at the same point of the frame.
void AdvanceBob();
