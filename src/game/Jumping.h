// Heights of the player and the monsters: floor following, jumps and falls
// played from precomputed height tables, fall damage.
#pragma once

class TMultiOb;

void CheckJumpKey();
void UpdatePlayerHeight();
void UpdateMonsterHeight(TMultiOb& Monster);
