// STUB
#include "render/Billboards.h"
void DrawSky() {}
void DrawMonsterBillboards() {}
void DrawGoreBillboards() {}
