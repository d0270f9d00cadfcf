// Definitions of the catalogue in GameState.h and ResetGameState. Every
// variable is defined here, also those that belong to one owner, so that one
// function can put the whole state back to its program-start value.
#include "state/GameState.h"

TForm1* Form1 = nullptr;
int32_t ViewWidth = 0;
int32_t ViewHeight = 0;
std::string AppDir;

int32_t TickNow = 0;
double TimeFactor = 0;
int64_t LastFrameTime = 0;
int64_t StartCounter = 0;
int64_t CounterFrequency = 0;

double MouseYaw = 0;
double MousePitch = 0;
int32_t LastMouseX = 0;
int32_t LastMouseY = 0;
double CameraYaw = 0;
double CameraPitch = 0;

double PlayerX = 0;
double PlayerY = 0;
double PlayerZ = 0;
bool IsMoving = false;
int32_t PlayerHealth = 0;
bool PlayerDead = false;
int32_t PlayerFloorIndex = 0;
int32_t DamageFlashUntil = 0;
int32_t TitleUntil = 0;

bool IsJumping = false;
std::array<double, JumpTableLength> JumpTable{};
uint32_t JumpStartTick = 0;
double JumpBaseY = 0;

int32_t GunState = 0;
int32_t GunAnimStart = 0;
int32_t GunFrame = 0;
bool ShotPending = false;
double BobOffset = 0;
int32_t BobCycleStart = 0;

double SpeedForward = 0, SpeedLeft = 0, SpeedRight = 0, SpeedBack = 0;
double PlayerWalkX = 0, PlayerWalkZ = 0;
int32_t FloorHitIndex = 0;

std::unique_ptr<TMap> GameMap;
TModelList MonsterModels, GunModels, GoreModels, DecoModels, PlantModels;
std::vector<TTextureName> WorldTextures, SkyboxTextures;
std::vector<TTextureName> MonsterSkins, GunSkins, GoreSkins, DecoSkins, PlantSkins;
std::vector<TTextureName> InterfaceTextures;
std::vector<TTextureName> MonsterImpostors, GunImpostor, GoreImpostors;
int32_t MonsterImpostorSize = 0, GunImpostorSize = 0, GoreImpostorSize = 0;

void ResetGameState() {
  // Form1 belongs to the application object, which outlives a reset.
  ViewWidth = ViewHeight = 0;
  AppDir.clear();
  TickNow = 0;
  TimeFactor = 0;
  LastFrameTime = StartCounter = CounterFrequency = 0;
  MouseYaw = MousePitch = 0;
  LastMouseX = LastMouseY = 0;
  CameraYaw = CameraPitch = 0;
  PlayerX = PlayerY = PlayerZ = 0;
  IsMoving = false;
  PlayerHealth = 0;
  PlayerDead = false;
  PlayerFloorIndex = 0;
  DamageFlashUntil = TitleUntil = 0;
  IsJumping = false;
  JumpTable.fill(0.0);
  JumpStartTick = 0;
  JumpBaseY = 0;
  GunState = GunAnimStart = GunFrame = 0;
  ShotPending = false;
  BobOffset = 0;
  BobCycleStart = 0;
  SpeedForward = SpeedLeft = SpeedRight = SpeedBack = 0;
  PlayerWalkX = PlayerWalkZ = 0;
  FloorHitIndex = 0;
  GameMap.reset();
  for (TModelList* list : {&MonsterModels, &GunModels, &GoreModels, &DecoModels, &PlantModels})
    list->clear();
  for (auto* list : {&WorldTextures, &SkyboxTextures, &MonsterSkins, &GunSkins, &GoreSkins,
                     &DecoSkins, &PlantSkins, &InterfaceTextures, &MonsterImpostors,
                     &GunImpostor, &GoreImpostors})
    list->clear();
  MonsterImpostorSize = GunImpostorSize = GoreImpostorSize = 0;
}
