// The square an impostor pass draws in the window's lower-left corner and the
// target texture it goes into.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/GLHeaders.h"
#include "render/Shortcuts.h"

// Rows of the window's drawable, which the passes' pictures depend on (they
// count from its top). The system may have sized the window otherwise than
// the game asked and ViewHeight says.
int32_t DrawableHeight();
// Whether the bound texture's level 0 is an RGBA image of side x side, which a
// copy can overwrite in place with the very texels a new image would get.
bool HasSquareStorage(int32_t side);
// Copies the square into the bound target the given way (Straightforward,
// InPlace or ReadBack); returns the texels when they passed through memory
// (read back), else null.
const std::vector<uint8_t>* CopyToTarget(TImpostorCopy copy, int32_t side);
