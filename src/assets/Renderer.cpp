// STUB
#include "assets/Renderer.h"
TMultiTexCoord2f MultiTexCoord2f = nullptr;
void InitRenderer() {}
void FitWindowToScreen() {}
void LoadGLEntryPoints() {}
