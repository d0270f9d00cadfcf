// The script's game controller: a backend over the scripted platform that
// answers for a controller plugged in, as the SDL backend does for a real
// one. The stick, trigger and button commands set its state as the
// controller's events would; its buttons and sticks then hold keys (KeyHeld),
// a press of A or Start is a key-down event, delivered with the keyboard's
// in the order given, and its right stick is the look stick (PadLook), all
// through platform/Pad.h with the run's dead zone. With the controller off
// (--no-pad) it is not read, as the SDL backend reads none.
#pragma once

#include <memory>

#include "platform/Demo.h"
#include "platform/Pad.h"
#include "platform/ScriptedPlatform.h"

class TSimPadBackend : public TForwardingBackend {
public:
  TSimPadBackend(std::unique_ptr<TScriptedPlatform> inner, bool on, double deadZone);
  TScriptedPlatform& Scripted() { return *Platform; }

  void SetAxis(TPadAxis axis, int16_t value);
  void SetButton(TPadButton button, bool down);

  bool KeyHeld(int vk) override;
  void SetPad(bool on, double deadZone) override;
  TPoint PadLook() override;

private:
  TScriptedPlatform* Platform;
  bool On;
  double DeadZone;
  TPadState State;
};
