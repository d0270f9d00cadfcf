// A game controller made in software (SDL's virtual joystick), for tests of
// the SDL backend's controller path where no device is plugged in: plugging
// it in and out, and moving its sticks and buttons, reach the backend as a
// real controller's events do.
#pragma once

#include <cstdint>

#include "platform/Pad.h"

class TVirtualPad {
public:
  TVirtualPad() = default;
  ~TVirtualPad() { Unplug(); }
  TVirtualPad(const TVirtualPad&) = delete;
  TVirtualPad& operator=(const TVirtualPad&) = delete;

  // Needs the controller system started (SetPad on the SDL backend). False
  // with the reason in error when SDL cannot make one.
  bool Plug(std::string& error);
  void Unplug();
  void SetAxis(TPadAxis axis, int16_t value);
  void SetButton(TPadButton button, bool down);

private:
  int Device = -1;
  void* Joystick = nullptr;
};
