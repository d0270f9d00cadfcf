// STUB
#include "app/Unit1.h"
TForm1::TForm1() {}
void TForm1::FormCreate(TForm*) {}
void TForm1::FormKeyDown(TForm*, uint16_t&, TShiftState) {}
void TForm1::FormMouseDown(TForm*, TMouseButton, TShiftState, int32_t, int32_t) {}
void TForm1::FrameLoop(bool&) {}
void TForm1::UpdateFrameClock() {}
void CheckEscapeKey() {}
int64_t ElapsedTime() { return 0; }
