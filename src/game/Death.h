// The player's death: the final dead state. CheckPlayerDeath is the first
// step of UpdateCombat; nothing ever revives the player.
#pragma once

void CheckPlayerDeath();
