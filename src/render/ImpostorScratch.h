// Deferred impostor passes: each drawn into a scratch framebuffer of its own,
// and all squares read back together after one wait for the rasteriser.
//
// The scratch framebuffers are as tall as the window's drawable and as wide
// as the largest impostor, each with a colour and a depth buffer of its own
// (passes that share one depth buffer come out differently). A pass draws
// into the top rows with the clip origin at the upper left: the viewport then
// maps every vertex to the very coordinates it gets in the window's
// lower-left corner (the window's rows count from the top), with the same
// winding and fill rule, and the same pixels come out, stored top row first.
#pragma once

#include <cstdint>

#include "render/ImpostorReuse.h"

// The framebuffer entry points are there, no scratch framebuffer failed, and
// the drawable is tall enough for the largest impostor.
bool DeferredUsable();
// Binds the next free scratch framebuffer for a pass of this side (resolving
// the pending ones first when all are taken); returns the row the pass draws
// at, or -1 when no scratch framebuffer can be had.
int32_t EnterScratch(int32_t side);
// Records the pass just drawn into the entered framebuffer, to be put into
// the target (and remembered under the key, when there is one) on resolve.
void DeferPass(int32_t side, GLuint target, const TRenderKey* key);
// Back to the window after deferred passes: its framebuffer, the clip origin
// at the lower left, and a fence after the passes for the wait.
void LeaveScratch();
// Waits for the deferred passes and puts their squares into the targets, as
// the read-back copy would have; remembers them for reuse.
void ResolvePending();
