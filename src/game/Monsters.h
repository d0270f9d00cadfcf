// Monster behaviour: noticing, chasing, attacking, giving up, scattering.
#pragma once

class TMultiOb;

void UpdateMonsters();
void UpdateMonsterStates();
void FacePlayer(TMultiOb& Monster);
void MoveMonster(TMultiOb& Monster);
void SeparateMonsters();
