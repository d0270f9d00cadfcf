// STUB
#include "assets/Startup.h"
bool GraphicsEnabled = true;
void InitGame() {}
void LoadModels() {}
void LoadTextures() {}
void StartMap() {}
void CheckLoadedData() {}
