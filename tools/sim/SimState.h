// The simulator's names for the game state live with the catalogue, where
// the game's own state dump reads them too.
#pragma once

#include "state/StateTable.h"
