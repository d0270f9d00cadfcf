// The catalogue of shared game variables: the whole state of the running game.
// Start-up fills them, the per-frame steps read and write them in their fixed
// order. All are zero, false or empty at program start; ResetGameState puts
// them back there (tests and the simulator use it; the game never needs to).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/Definitions.h"
#include "world/Map.h"
#include "world/Objekt.h"

class TForm1;
using TTextureName = uint32_t; // an OpenGL texture name; 0 = none

constexpr int JumpTableLength = 10001; // heights for 0 .. 10000 ms

// Main form and view.
extern TForm1* Form1;
extern int32_t ViewWidth;
extern int32_t ViewHeight;
extern std::string AppDir; // owned by start-up: executable directory, with final separator

// Clock.
extern int32_t TickNow;
extern double TimeFactor;
extern int64_t LastFrameTime;
extern int64_t StartCounter;
extern int64_t CounterFrequency;

// Mouse look and camera.
extern double MouseYaw;
extern double MousePitch;
extern int32_t LastMouseX;
extern int32_t LastMouseY;
extern double CameraYaw;
extern double CameraPitch;

// Player.
extern double PlayerX;
extern double PlayerY;
extern double PlayerZ;
extern bool IsMoving;
extern int32_t PlayerHealth;
extern bool PlayerDead;
extern int32_t PlayerFloorIndex;
extern int32_t DamageFlashUntil;
extern int32_t TitleUntil;

// Jumping and falling.
extern bool IsJumping;
extern std::array<double, JumpTableLength> JumpTable;
extern uint32_t JumpStartTick;
extern double JumpBaseY;

// Weapon.
extern int32_t GunState;
extern int32_t GunAnimStart;
extern int32_t GunFrame;
extern bool ShotPending;
extern double BobOffset;
extern int32_t BobCycleStart;

// Walking speeds (owned by the walking code) and the floor query's hit index
// (owned by the geometry code).
extern double SpeedForward, SpeedLeft, SpeedRight, SpeedBack;
extern int32_t FloorHitIndex;

// World and assets.
using TModelList = std::vector<std::unique_ptr<TObjekt>>;
extern std::unique_ptr<TMap> GameMap;
extern TModelList MonsterModels, GunModels, GoreModels, DecoModels, PlantModels;
extern std::vector<TTextureName> WorldTextures, SkyboxTextures;
extern std::vector<TTextureName> MonsterSkins, GunSkins, GoreSkins, DecoSkins, PlantSkins;
extern std::vector<TTextureName> InterfaceTextures;
extern std::vector<TTextureName> MonsterImpostors, GunImpostor, GoreImpostors;
extern int32_t MonsterImpostorSize, GunImpostorSize, GoreImpostorSize;

void ResetGameState();
