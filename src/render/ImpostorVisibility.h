// Which impostor passes may be left out: a pass whose billboard lies wholly
// outside the main view is not shown this frame, and the frame that shows it
// again renders it afresh.
#pragma once

#include "world/MultiOb.h"

// Whether the billboard of a monster (gore false) or gore can put a fragment
// into this frame's main view, as the main camera and the billboard
// placements say. True for a gore kind without a billboard.
bool ImpostorMayShow(const TMultiOb& e, bool gore);
