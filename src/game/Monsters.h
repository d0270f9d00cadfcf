// Monster behaviour: noticing, chasing, attacking, giving up, scattering.
// UpdateMonsters runs once per frame from the frame loop, after the player's
// controls and before the physics step. Only kind 2 runs the state machine.
#pragma once

class TMultiOb;

void UpdateMonsters();
void UpdateMonsterStates();
void FacePlayer(TMultiOb& Monster);
void MoveMonster(TMultiOb& Monster);
void SeparateMonsters();
