// The weapon bob: a 500 ms triangle wave from 0 down to -83.33 and back,
// advanced only while the player walks. The frame loop takes one step per
// frame after the combat step, drawn or not, so a replay without drawing
// ends in the same state as one with it; the weapon pass only reads
// BobOffset.
#pragma once

// One step: while IsMoving, BobOffset follows the tick counter through the
// current cycle (a new one starts once 500 ms have passed); otherwise it
// stays as it is.
void UpdateWeaponBob();
