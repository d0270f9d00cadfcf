// The catalogue of shared game variables: the whole state of the running game.
// Start-up fills them, the per-frame steps read and write them in their fixed
// order. All are zero, false or empty at program start; ResetGameState puts
// them back there (tests and the simulator use it; the game never needs to).
//
// The catalogue is written once, as the two lists below; the declarations
// here, the definitions and ResetGameState in GameState.cpp and the
// simulator's name table are all made from them. To add a variable, add a
// row: everything else follows. The saved game (game/SaveGame) writes and
// reads every number and the entity lists through the same lists, so a new
// row is saved without further work (and changes the save format's version).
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

using TJumpTable = std::array<double, HeightTableLength>;
using TModelList = std::vector<std::unique_ptr<TObjekt>>;
using TTextureList = std::vector<TTextureName>;

// The map's entities as start-up read them, by value: a restart of the level
// puts them back without reading the map again.
struct TLevelStart {
  std::vector<TMultiOb> Monsters, Plants, Decos;
  bool operator==(const TLevelStart&) const = default;
};

// The numbers, one row each:
//   X(Type, Name, Start, Dump, Meaning, Writers, Readers)
// Start is the program-start value (the value after start-up, where it sets
// one, is in Meaning); Dump is the place in the simulator's state dump, 0 for
// none; Meaning gives the unit and range; Writers and Readers name the files
// (or whole layers) of src/ whose steps write and read it, as
// unit_state_catalogue checks against the code. Ticks are the platform's millisecond tick
// count kept in 32 bits. The two lists are laid out as tables by hand.
// clang-format off
#define VRESK_STATE_SCALARS(X)                                                                         \
  /* Main form and view */                                                                             \
  X(int32_t, ViewWidth, 0, 0, "pixels; the form's width: the screen's at StartMap, then the window's", \
    "assets/Startup app/WindowPlacement game/SaveGame",                                                \
    "app/MouseLook app/Screenshot render/Crosshair render/Frame render/Hud "                           \
    "render/ImpostorVisibility render/Occlusion render/ScaledView")                                    \
  X(int32_t, ViewHeight, 0, 0, "pixels; the form's height, taken with ViewWidth",                      \
    "assets/Startup app/WindowPlacement game/SaveGame",                                                \
    "app/MouseLook app/Screenshot render/Crosshair render/Frame render/Hud render/ImpostorSquare "     \
    "render/ImpostorVisibility render/Occlusion render/ScaledView")                                    \
  /* Clock */                                                                                          \
  X(int32_t, TickNow, 0, 1, "tick sampled at the start of each frame", "app/FrameLoop",                \
    "game/Animation")                                                                                  \
  X(double, TimeFactor, 0, 2, "length of the previous frame in units of 0.13 s", "app/FrameLoop",      \
    "app/MouseLook game/Controls game/Monsters game/Physics sound/SoundEvents")                        \
  X(int64_t, LastFrameTime, 0, 0, "units of 10 us; ElapsedTime at the previous clock update",          \
    "app/FrameLoop", "app/FrameLoop")                                                                  \
  X(int64_t, StartCounter, 0, 0, "counter ticks; the high-resolution counter at map start",            \
    "assets/Startup game/SaveGame", "app/FrameLoop")                                                   \
  X(int64_t, CounterFrequency, 0, 0, "counts per second of the high-resolution counter",               \
    "assets/Startup app/FrameLoop game/SaveGame", "app/FrameLoop")                                     \
  /* The pause key (app/Pause): the clock's readings when the pause began, */                        \
  /* put back when it ends */                                                                          \
  X(bool, GamePaused, false, 0, "the pause key stopped the game; no frame runs until it is pressed again", \
    "app/Pause", "app/Pause app/Unit1")                                                                \
  X(bool, PausePressed, false, 0, "a pause key was pressed; the next frame loop pauses or resumes",     \
    "app/Pause", "app/Pause")                                                                          \
  X(int32_t, PauseKeyHeld, 0, 0, "virtual key of the pause key pressed, until the frame loop sees it "  \
    "released (its auto-repeat pauses nothing); 0 none", "app/Pause", "app/Pause")                    \
  X(uint32_t, PausedAtTick, 0, 0, "the game's tick when the pause began", "app/Pause", "app/Pause")    \
  X(int64_t, PausedAtCounter, 0, 0, "the game's high-resolution counter when the pause began",         \
    "app/Pause", "app/Pause")                                                                          \
  /* Mouse look and camera */                                                                          \
  X(double, MouseYaw, 0, 8, "degrees; accumulated horizontal mouse movement", "app/MouseLook",         \
    "app/MouseLook")                                                                                   \
  X(double, MousePitch, 0, 9, "degrees, -80 to 80; accumulated vertical mouse movement",               \
    "app/MouseLook", "app/MouseLook")                                                                  \
  X(int32_t, LastMouseX, 0, 0, "screen pixels; reference position of the cursor", "app/MouseLook",     \
    "app/MouseLook")                                                                                   \
  X(int32_t, LastMouseY, 0, 0, "screen pixels; reference position of the cursor", "app/MouseLook",     \
    "app/MouseLook")                                                                                   \
  X(bool, MouseRetake, false, 0, "the next MouseLook takes the cursor's place as its reference and "    \
    "turns nothing: set after a pause and when the window moved or changed size",                      \
    "app/FrameLoop app/MouseLook", "app/MouseLook")                                                    \
  X(bool, FramePlayed, false, 0, "a frame has run; until then neither a pause nor the window's first "  \
    "size sets MouseRetake", "app/FrameLoop", "app/FrameLoop")                                         \
  X(double, CameraYaw, 0, 6, "degrees; view heading, -MouseYaw, wrapped once into 0..360",             \
    "app/MouseLook assets/Startup game/Monsters",                                                      \
    "render/Frame render/Billboards render/ImpostorVisibility render/Occlusion game/Controls "         \
    "game/Combat sound/SoundEvents")                                                                   \
  X(double, CameraPitch, 0, 7, "degrees; view pitch, -MousePitch", "app/MouseLook",                    \
    "render/Frame render/ImpostorVisibility render/Occlusion")                                         \
  /* Player */                                                                                         \
  X(double, PlayerX, 0, 3, "map units; player position X", "assets/Startup game/Controls game/Physics", \
    "render game sound/SoundEvents")                                                                   \
  X(double, PlayerY, 0, 4, "map units; height of the feet, the eye is 1 higher",                       \
    "assets/Startup game/Jumping", "render game sound/SoundEvents")                                    \
  X(double, PlayerZ, 0, 5, "map units; player position Z", "assets/Startup game/Controls game/Physics", \
    "render game sound/SoundEvents")                                                                   \
  X(bool, IsMoving, false, 12, "a movement key was held in this frame", "game/Controls game/Physics",  \
    "game/WeaponBob")                                                                                  \
  X(int32_t, PlayerHealth, 0, 10, "health points; 100 after start-up",                                 \
    "assets/Startup game/Jumping game/Animation game/Death",                                           \
    "render/Hud game/Death sound/SoundEvents")                                                         \
  X(bool, PlayerDead, false, 11, "the player has died; cleared only by a restart",                     \
    "assets/Startup game/Death",                                                                       \
    "app/MouseLook app/LevelKeys game/Controls game/Monsters game/Death "                              \
    "sound/SoundEvents")                                                                               \
  X(int32_t, PlayerFloorIndex, 0, 14, "index into GameMap->Objects of the floor under the player",     \
    "game/Jumping", "render/Hud")                                                                      \
  X(int32_t, DamageFlashUntil, 0, 19, "tick until which the damage picture shows",                     \
    "assets/Startup game/Animation game/Death", "render/Hud")                                          \
  X(int32_t, TitleUntil, 0, 20, "tick until which the map title shows; map start + 3000",              \
    "assets/Startup", "render/Hud")                                                                    \
  /* Jumping and falling (JumpTable is below) */                                                       \
  X(bool, IsJumping, false, 13, "a jump or fall is played from JumpTable",                             \
    "assets/Startup game/Jumping", "game/Jumping sound/SoundEvents")                                   \
  X(uint32_t, JumpStartTick, 0, 0, "tick; start of the current jump or fall", "game/Jumping",          \
    "game/Jumping")                                                                                    \
  X(double, JumpBaseY, 0, 0, "map units; PlayerY when the jump or fall began", "game/Jumping",         \
    "game/Jumping sound/SoundEvents")                                                                  \
  /* Weapon */                                                                                         \
  X(int32_t, GunState, 0, 15, "GunIdle or GunFiring", "assets/Startup game/Controls game/Animation",   \
    "game/Controls game/Animation sound/SoundEvents")                                                  \
  X(int32_t, GunAnimStart, 0, 0, "tick; start of the weapon animation, 0 = not started",               \
    "assets/Startup game/Controls game/Animation", "game/Animation game/Combat sound/SoundEvents")     \
  X(int32_t, GunFrame, 0, 16, "animation frame of the weapon model", "game/Animation",                 \
    "render/Hud render/Impostors")                                                                     \
  X(bool, ShotPending, false, 17, "a shot was fired and is not yet resolved",                          \
    "assets/Startup game/Controls game/Combat", "game/Combat")                                         \
  X(double, BobOffset, 0, 18, "vertical weapon-bob offset", "assets/Startup game/WeaponBob",           \
    "render/Hud render/Impostors")                                                                     \
  X(int32_t, BobCycleStart, 0, 0, "tick; start of the current 500 ms bob cycle", "game/WeaponBob",     \
    "game/WeaponBob")                                                                                  \
  /* Walking speeds, owned by the walking code */                                                      \
  X(double, SpeedForward, 0, 21, "ramp factor of W, 0 to 1", "game/Controls", "game/Controls")         \
  X(double, SpeedLeft, 0, 22, "ramp factor of A, 0 to 1", "game/Controls", "game/Controls")            \
  X(double, SpeedRight, 0, 23, "ramp factor of D, 0 to 1", "game/Controls", "game/Controls")           \
  X(double, SpeedBack, 0, 24, "ramp factor of S, 0 to 1", "game/Controls", "game/Controls")            \
  /* The walk of this frame not yet checked against the walls: the physics */                          \
  /* step splits a walk longer than the wall push can hold into parts */                               \
  X(double, PlayerWalkX, 0, 0, "map units; X distance walked in this frame",                           \
    "game/Controls game/Physics", "game/Physics")                                                      \
  X(double, PlayerWalkZ, 0, 0, "map units; Z distance walked in this frame",                           \
    "game/Controls game/Physics", "game/Physics")                                                      \
  /* The floor query's answer: the geometry code's, or a wall top's */                                 \
  X(int32_t, FloorHitIndex, 0, 0, "map piece accepted by the last successful floor query",             \
    "game/FloorQuery game/Jumping", "game/Jumping")                                                    \
  /* Impostor sizes */                                                                                 \
  X(int32_t, MonsterImpostorSize, 0, 0, "pixels; side of each monster impostor, 128",                  \
    "assets/Startup", "render/Impostors game/SaveGame")                                                \
  X(int32_t, GunImpostorSize, 0, 0, "pixels; side of the weapon impostor, 128", "assets/Startup",      \
    "render/Hud render/Impostors game/SaveGame")                                                       \
  X(int32_t, GoreImpostorSize, 0, 0, "pixels; side of each gore impostor, 32", "assets/Startup",       \
    "render/Impostors game/SaveGame")

// The lists, tables and the map, one row each:
//   X(Type, Name, Meaning, Writers, Readers)
// All start empty (or zero) and are emptied by ResetGameState. Start-up fills
// them once; only GameMap->Gores changes while playing.
#define VRESK_STATE_OBJECTS(X)                                                                         \
  X(std::string, AppDir, "executable directory with its final separator; owned by start-up",           \
    "assets/Startup", "assets/Startup app/LevelKeys sound/Sound")                                      \
  X(TJumpTable, JumpTable, "absolute heights per millisecond since JumpStartTick",                     \
    "game/Jumping game/SaveGame", "game/Jumping sound/SoundEvents")                                    \
  X(std::unique_ptr<TMap>, GameMap, "the loaded map: pieces, monsters, plants, decorations, gores",    \
    "assets/Startup game/Combat", "render game sound/SoundEvents")                                     \
  X(TLevelStart, LevelStart, "GameMap's entities as start-up read them; a restart puts them back",     \
    "assets/Startup", "assets/Startup")                                                                \
  X(TModelList, MonsterModels, "MonsterKinds meshes, by Kind", "assets/Startup",                       \
    "render/Impostors render/Billboards")                                                              \
  X(TModelList, GunModels, "GunKinds meshes", "assets/Startup", "render/Hud render/Impostors")         \
  X(TModelList, GoreModels, "GoreKinds meshes, by Kind", "assets/Startup",                             \
    "render/Impostors render/Billboards")                                                              \
  X(TModelList, DecoModels, "DecoKinds meshes, by Kind", "assets/Startup", "render/World")             \
  X(TModelList, PlantModels, "PlantKinds meshes, by Kind", "assets/Startup", "render/World")           \
  X(TTextureList, WorldTextures, "one per world picture found, by TextureIndex", "assets/Startup",     \
    "render/World render/Frame")                                                                       \
  X(TTextureList, SkyboxTextures, "the six sky faces", "assets/Startup",                               \
    "render/Billboards render/Frame")                                                                  \
  X(TTextureList, MonsterSkins, "skin of each monster model", "assets/Startup",                        \
    "render/Impostors render/Billboards")                                                              \
  X(TTextureList, GunSkins, "skin of the weapon model", "assets/Startup", "render/Impostors")          \
  X(TTextureList, GoreSkins, "skin of each gore model", "assets/Startup", "render")                    \
  X(TTextureList, DecoSkins, "skin of each decoration model", "assets/Startup", "render/World")        \
  X(TTextureList, PlantSkins, "skin of each plant model", "assets/Startup", "render/World")            \
  X(TTextureList, InterfaceTextures, "[0] damage picture, [1] font", "assets/Startup", "render/Hud")   \
  X(TTextureList, MonsterImpostors, "impostor target of each monster of the map", "assets/Startup",    \
    "render/Impostors render/Billboards")                                                              \
  X(TTextureList, GunImpostor, "impostor target of the weapon", "assets/Startup",                      \
    "render/Impostors render/Hud")                                                                     \
  X(TTextureList, GoreImpostors, "MaxGores impostor targets of the gores", "assets/Startup",           \
    "render/Impostors render/Billboards")
// clang-format on

#define VRESK_DECLARE_SCALAR(Type, Name, Start, Dump, Meaning, Writers, Readers) extern Type Name;
#define VRESK_DECLARE_OBJECT(Type, Name, Meaning, Writers, Readers) extern Type Name;
VRESK_STATE_SCALARS(VRESK_DECLARE_SCALAR)
VRESK_STATE_OBJECTS(VRESK_DECLARE_OBJECT)
#undef VRESK_DECLARE_SCALAR
#undef VRESK_DECLARE_OBJECT

// The one window; holds DeviceContext and RenderContext. It belongs to the
// application object, which outlives a reset, so it stands outside the lists.
extern TForm1* Form1;

void ResetGameState();
// A fresh game on the level in play: every number back to its program-start
// value and JumpTable zero; the map, the assets and LevelStart stay.
void ResetPlayState();
