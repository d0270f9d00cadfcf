// STUB
#include "render/Frame.h"
void RenderFrame() {}
