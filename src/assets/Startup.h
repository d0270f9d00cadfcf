// The start-up sequence and the asset catalogue: InitGame loads every model,
// picture and the map under fixed names, starts the map and installs the
// frame loop as its very last step.
#pragma once

// False in the simulator without --render: no GL context, textures and
// impostor targets keep the name 0, everything else loads as in the game.
extern bool GraphicsEnabled;

void InitGame();
void LoadModels();
void LoadTextures();
void StartMap();
// Cross-checks after loading: entity kinds against model lists, texture
// indices against WorldTextures, monsters on a map without pieces. Throws
// TDataError.
void CheckLoadedData();
