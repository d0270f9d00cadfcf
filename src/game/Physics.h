// The per-frame physics step: wall collision for the player and the monsters,
// then their heights. UpdatePhysics runs once per frame from the frame loop,
// after the monsters, also while the player is dead.
#pragma once

void UpdatePhysics();
void PushPlayerFromWalls();
void UpdateMonsterPhysics();

// A wall face holds an actor that stands 0.2 from it (the push distance)
// only while one step of walking is shorter than that: a longer step can end
// beyond the face and be pushed out on the far side. So a frame whose walk
// (PlayerWalkX/Z, a monster's WalkX/Z) is longer than MaxWalkStep is walked
// in equal steps no longer than it, each with its wall push and height step.
// 0.19 keeps every frame of up to 16.7 ms (60 per second) in one step, even
// running diagonally (0.181). At most MaxWalkSteps steps are taken: a walk
// beyond 64 x 0.19 = 12.16 units in one frame (only after a pause of more
// than about 1.6 s, or a frame as long) is cut to that length.
constexpr double MaxWalkStep = 0.19;
constexpr int MaxWalkSteps = 64;
// How many steps a frame's walk takes: 1 up to MaxWalkStep, at most MaxWalkSteps.
int WalkSteps(double WalkX, double WalkZ);
