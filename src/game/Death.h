// The player's death: the final dead state.
#pragma once

void CheckPlayerDeath();
