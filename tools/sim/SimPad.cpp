// The script's game controller over the scripted platform.
#include "sim/SimPad.h"

TSimPadBackend::TSimPadBackend(std::unique_ptr<TScriptedPlatform> inner, bool on, double deadZone)
    : TForwardingBackend(std::move(inner)), On(on), DeadZone(deadZone) {
  Platform = static_cast<TScriptedPlatform*>(Inner.get());
}

void TSimPadBackend::SetAxis(TPadAxis axis, int16_t value) { State.Axes[static_cast<size_t>(axis)] = value; }

void TSimPadBackend::SetButton(TPadButton button, bool down) {
  const bool was = State.Button(button);
  if (!down) {
    State.Buttons &= ~(1u << button);
    return;
  }
  State.Buttons |= 1u << button;
  // A controller reports a press once: a button already down makes no event.
  if (!was && On)
    if (const int key = PadButtonKey(button); key != 0) Platform->QueueActionKeyDown(key);
}

bool TSimPadBackend::KeyHeld(int vk) { return Platform->KeyHeld(vk) || (On && PadHoldsKey(State, vk, DeadZone)); }

void TSimPadBackend::SetPad(bool on, double deadZone) {
  On = on;
  DeadZone = deadZone;
}

TPoint TSimPadBackend::PadLook() { return On ? PadLookAxes(State, DeadZone) : TPoint{}; }
