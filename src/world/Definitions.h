// The named values every layer shares: what the numbers in the map's and the
// entities' fields mean, the animation's frame time and the sizes of the
// model lists. They live with the world layer, the lowest one that holds the
// data they describe, so the map reader, the catalogue, gameplay, drawing and
// the tools all use the same names. Values only; no code.
#pragma once

#include <cstdint>

// TObjekt::PieceKind of a map piece. Other kinds are drawn but neither walked
// on nor collided with.
constexpr int32_t WallPiece = 2;
constexpr int32_t FloorPiece = 3;

// TMultiOb::State of a monster.
constexpr int32_t MonsterIdle = 0;
constexpr int32_t MonsterChasing = 1;
constexpr int32_t MonsterAttacking = 2;
constexpr int32_t MonsterDead = 3; // set by the killing shot; never left

// TMultiOb::Kind of a monster: only the hunter notices, chases and bites.
constexpr int32_t HunterKind = 2;

// TMultiOb::Kind of a gore effect.
constexpr int32_t HitGore = 0;
constexpr int32_t KillGore = 1;

// GunState.
constexpr int32_t GunIdle = 0;
constexpr int32_t GunFiring = 1;

// Jumps and falls are played from tables of heights by millisecond, one entry
// for each of 0 .. 10000 ms (the player's JumpTable, the monsters' shared fall
// profile); beyond the last entry the fall goes on at its final speed.
constexpr int HeightTableLength = 10001;

// TimeFactor counts the length of a frame in units of 130 ms.
constexpr double TimeFactorMs = 130;

// Every model animation shows one whole frame per 33 ms.
constexpr int32_t MsPerFrame = 33;

// Gore entities alive at once: each has its own impostor target, and a new
// one beyond this replaces the oldest.
constexpr int32_t MaxGores = 30;

// Models (and skins) of each list in the data pack: the kinds a map's
// entities may name.
constexpr int32_t MonsterKinds = 3;
constexpr int32_t GunKinds = 1;
constexpr int32_t GoreKinds = 2;
constexpr int32_t DecoKinds = 2;
constexpr int32_t PlantKinds = 2;

// Frames of one sway cycle of each plant kind; other kinds do not sway.
constexpr int32_t PlantSwayFrames[PlantKinds] = {300, 150};
