// The game's actions and the keys bound to them. The game reads each action
// by one code, the code of its default key (IsKeyHeld(VK_W) is "forward is
// held"); the backend with the real keyboard answers that code for whatever
// keys the player bound to it, and delivers a press of a bound key as a
// key-down of the action's code. So a demo records actions: it replays the
// same whatever the keys of the player who watches it, and the pad, which
// holds the actions' codes itself, drives the same actions whatever the keys.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"

enum class TAction : size_t {
  Forward,
  Back,
  Left,
  Right,
  Run,
  Jump,
  Fire,
  Pause,
  Restart,
  Screenshot,
  FrameCounter,
  QuickSave,
  QuickLoad,
  Count
};
constexpr size_t ActionCount = static_cast<size_t>(TAction::Count);

struct TActionInfo {
  const char* Name;         // "forward": the option is bind-forward
  int Code;                 // the code the game reads it by
  int OtherCode;            // a second code that means it (P, of a demo made before bindings), 0 for none
  bool Pressed;             // its presses count (as key-downs), not only its holding
  std::vector<int> Letters; // the default keys, by what they write
  std::vector<int> Places;  // the defaults of `keys = positions`: the places of the US keys
  const char* Help;         // what it does, for --help
};

// The actions in the order of TAction.
const std::array<TActionInfo, ActionCount>& Actions();

// The keys of each action (key codes, platform/Platform.h), by TAction.
struct TKeyBindings {
  std::array<std::vector<int>, ActionCount> Keys;
};
// Today's keys, by letter; with places set, the letters' keys by their place
// on a US keyboard (scancodes), the rest as they are.
TKeyBindings DefaultKeyBindings(bool places = false);

// The keys of a binding, separated by spaces or commas: key names, any case
// (W, Space, Shift, F5, Pause, mouse1 for the left button ... mouse5), or
// scancode:N for a place on the keyboard. False with what is wrong for a name
// that is no key, a scancode out of range, a key the shell keeps (Escape,
// Enter, Alt) or no key at all.
bool ParseKeyList(const std::string& text, std::vector<int>& keys, std::string& error);
// The key's name as ParseKeyList reads it ("W", "mouse1", "scancode:26").
std::string KeyName(int key);
std::string KeyListText(const std::vector<int>& keys);

// Two actions with a key in common: their indices and the key; false when
// every key belongs to one action.
bool FindSharedKey(const TKeyBindings& bindings, size_t& first, size_t& second, int& key);

// For the backends. A key pressed is known by what it writes (vk, 0 for
// nothing) and by its place (PhysicalKey(scancode), 0 for none). The code of
// its key-down: its action's code when it is bound to one; 0 when it writes
// an action's code but is not bound to that action any more; else vk.
int KeyDownCode(const TKeyBindings& bindings, int vk, int place);
// A mouse button (VK_LBUTTON ...): the code of the key-down its press
// delivers, 0 for none. Only a button bound to an action whose presses count
// delivers one (the fire button never did).
int MouseDownCode(const TKeyBindings& bindings, int button);
// Whether code is held: for an action's code, whether one of its keys is
// (keyHeld answers for a key code); for any other code, keyHeld(code).
bool BoundKeyHeld(const TKeyBindings& bindings, int code, const std::function<bool(int)>& keyHeld);
