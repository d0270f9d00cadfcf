// The content generator: every model, skin and picture of the default data
// pack, made procedurally and deterministically. vresk-contentgen calls
// GenerateContent; the tests call the makers one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contentgen/Paint.h"
#include "world/Objekt.h"
#include "world/Wave.h"

struct TModelAsset {
  TObjekt Model;
  TCanvas Skin;
};

// Frame counts the game's animation selects (and a little slack for gore).
constexpr int MonsterFrameCounts[3] = {40, 99, 98};
constexpr int GunFrameCount = 70;
constexpr int GoreFrameCount = 24;
constexpr int PlantFrameCounts[2] = {300, 150};
constexpr int WorldTextureCount = 10;

TModelAsset MakeMonster(int kind);
TModelAsset MakeGun();
TModelAsset MakeGore(int kind);
TModelAsset MakePlant(int kind);
TModelAsset MakeDeco(int kind);

TCanvas MakeWorldTexture(int index);
// face 1..6: +Z, +X, -Z, -X, top, bottom, as the sky box draws them.
TCanvas MakeSkyFace(int face);
TCanvas MakeDamagePicture();
TCanvas MakeFont();
// The game's icon, side x side pixels, and the Windows icon file holding it
// at the given sizes.
TCanvas MakeIcon(int side);
std::vector<uint8_t> IconFile(const std::vector<int>& sides);
// The sizes of icons/vresk-SIDE.png (and of icons/vresk.ico).
constexpr int IconSides[] = {16, 32, 48, 64, 128, 256};

// The sound effects (data/sounds/<Name>.wav): mono 16-bit at SoundRate.
constexpr int32_t SoundRate = 22050;
struct TSoundAsset {
  std::string Name;
  TWave Wave;
};
std::vector<TSoundAsset> MakeSounds();

// Writes the whole pack below outDir (monsters/, guns/, gores/, decos/,
// Plants/, Textures/, skybox/, interface/, icons/, sounds/). Throws
// TDataError on failure.
void GenerateContent(const std::string& outDir);

// Moves every frame up or down by one amount so that the lowest corner of
// frame 0 lies at height 0: models stand with their feet on the origin.
void StandOnOrigin(TObjekt& model);
