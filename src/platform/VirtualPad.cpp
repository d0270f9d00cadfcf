// SDL's virtual joystick as a game controller with the standard layout.
#include "platform/VirtualPad.h"

#include <SDL.h>

#include <string>

bool TVirtualPad::Plug(std::string& error) {
  // Plugging in twice keeps the first device and leaves error untouched.
  if (Joystick) return true;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  // Button numbers start at 0, so the count is the last one used plus one; SDL's buttons after the
  // D-pad are left out.
  desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
  desc.name = "virtual pad";
  Device = SDL_JoystickAttachVirtualEx(&desc);
  if (Device < 0) {
    error = SDL_GetError();
    return false;
  }
  Joystick = SDL_JoystickOpen(Device);
  if (!Joystick) {
    // The reason is read before the detach, which could replace SDL's error text. Without the
    // detach the attached device would stay listed with nobody holding it.
    error = SDL_GetError();
    SDL_JoystickDetachVirtual(Device);
    Device = -1;
    return false;
  }
  return true;
}

void TVirtualPad::Unplug() {
  if (!Joystick) return;
  // The device's index is taken anew: plugging and unplugging others moves it.
  const SDL_JoystickID id = SDL_JoystickInstanceID(static_cast<SDL_Joystick*>(Joystick));
  // The id had to be read before this, as the pointer is dead once closed.
  SDL_JoystickClose(static_cast<SDL_Joystick*>(Joystick));
  Joystick = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  Device = -1;
}

void TVirtualPad::SetAxis(TPadAxis axis, int16_t value) {
  // The enum's number goes to SDL as the axis index, so TPadAxis must keep SDL's order. Ignored
  // while unplugged.
  if (Joystick) SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(Joystick), static_cast<int>(axis), value);
}

void TVirtualPad::SetButton(TPadButton button, bool down) {
  if (Joystick) SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(Joystick), button, down ? 1 : 0);
}
