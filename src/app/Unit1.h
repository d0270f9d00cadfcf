// The shell's chief header: the main form TForm1 with its event handlers and
// per-frame methods. The form is created once by main.cpp and lives until exit.
#pragma once

#include <cstdint>

#include "state/GameState.h"
#include "platform/Forms.h"

class TForm1 : public TForm {
public:
  TForm1(); // applies the form description and registers the shell hooks
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  void FormCreate(TForm* sender);
  void FormKeyDown(TForm* sender, uint16_t& key, TShiftState shift);
  void FormMouseDown(TForm* sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y);

  void FrameLoop(bool& done); // the application's idle handler: one frame
  void UpdateFrameClock();
  void MouseLook();

  void* DeviceContext = nullptr; // the window presented every frame
  void* RenderContext = nullptr; // its GL context
};

// Closes the main form while Escape is held.
void CheckEscapeKey();

// Time since StartCounter in units of 10 microseconds. Kept in 64 bits so the
// frame clock stays sound past the 2^31 units (about 6 hours) of a 32-bit count.
int64_t ElapsedTime();
