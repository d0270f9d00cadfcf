// The binding table: actions, their default keys, the key names, and how a
// key held or pressed becomes an action.
#include "platform/KeyBindings.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// Scancodes (SDL's numbering, which follows the USB usage table) of the
// letters' places on a US keyboard: A is 4, B 5, ... Z 29.
constexpr int Place(char letter) { return PhysicalKey(4 + (letter - 'A')); }

// Places the shell keeps for itself: Escape, Enter, keypad Enter, both Alts.
bool ShellPlace(int scancode) {
  return scancode == 41 || scancode == 40 || scancode == 88 || scancode == 226 || scancode == 230;
}

// The first scancode that names a key; 0 to 3 name none.
constexpr int FirstScancode = 4;

// ParseKey searches these tables by name and KeyName by code, so one table serves reading and
// writing.
struct TKeyWord {
  const char* Name;
  int Code;
};
const TKeyWord Named[] = {
    {"Space", VK_SPACE},     {"Shift", VK_SHIFT},      {"Ctrl", VK_CONTROL},   {"Tab", VK_TAB},
    {"Backspace", VK_BACK},  {"CapsLock", VK_CAPITAL}, {"Pause", VK_PAUSE},    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},   {"Home", VK_HOME},        {"End", VK_END},        {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},   {"Left", VK_LEFT},        {"Right", VK_RIGHT},    {"Up", VK_UP},
    {"Down", VK_DOWN},       {"mouse1", VK_LBUTTON},   {"mouse2", VK_RBUTTON}, {"mouse3", VK_MBUTTON},
    {"mouse4", VK_XBUTTON1}, {"mouse5", VK_XBUTTON2},
};
// Keys with a name that the shell keeps: they cannot be bound.
const TKeyWord Kept[] = {{"Escape", VK_ESCAPE}, {"Enter", VK_RETURN}, {"Return", VK_RETURN}, {"Alt", VK_MENU}};

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// and plain char may be signed.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Tries the scancode form, a single letter or digit, F1 to F12, then the two name tables. key is
// written only on success, error only on failure.
bool ParseKey(const std::string& word, int& key, std::string& error) {
  const std::string lower = Lower(word);
  if (lower.rfind("scancode:", 0) == 0) {
    const std::string digits = lower.substr(9);
    // At most six digits, so std::stoi can neither throw nor overflow.
    const bool number = !digits.empty() && digits.size() <= 6 &&
                        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    // -1 lies below FirstScancode, so malformed digits end in the same range error as a number too
    // large.
    const int n = number ? std::stoi(digits) : -1;
    if (n < FirstScancode || n >= ScancodeCount) {
      error = "scancode '" + digits + "' out of range (" + std::to_string(FirstScancode) + " to " +
              std::to_string(ScancodeCount - 1) + ")";
      return false;
    }
    // Tests the bare scancode, before PhysicalKey adds its base.
    if (ShellPlace(n)) {
      error = "scancode:" + digits + " is Escape, Enter or Alt, which the game keeps for itself";
      return false;
    }
    key = PhysicalKey(n);
    return true;
  }
  // The virtual-key code of a letter or digit is its upper-case ASCII value: "w" gives 87, VK_W.
  if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0]))) {
    key = std::toupper(static_cast<unsigned char>(word[0]));
    return true;
  }
  // A lone "f" was already taken as a letter above. "f5" gives 0x70 + 5 - 1 = 0x74, VK_F5; "f13"
  // falls through to the last error.
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
    const std::string digits = lower.substr(1);
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      const int n = std::stoi(digits);
      if (n >= 1 && n <= 12) return key = VK_F1 + n - 1, true;
    }
  }
  for (const TKeyWord& k : Named)
    if (lower == Lower(k.Name)) return key = k.Code, true;
  // Searched only to give a kept key its own message instead of "is no key".
  for (const TKeyWord& k : Kept)
    if (lower == Lower(k.Name)) {
      error = std::string(k.Name) + " is the game's own key (Escape quits, Enter restarts once dead, Alt+Enter "
                                    "switches the window)";
      return false;
    }
  error = "'" + word + "' is no key (a letter, a digit, F1 to F12, Space, Shift, Ctrl, Tab, Pause, Left, ..., " +
          "mouse1 to mouse5, or scancode:N)";
  return false;
}

// The action whose code (or second code) is code; ActionCount for none.
size_t ActionOfCode(int code) {
  const auto& actions = Actions();
  // Most actions have OtherCode 0, so without the test for 0 a key that writes nothing would match
  // the first of them.
  for (size_t i = 0; i < ActionCount; ++i)
    if (code != 0 && (actions[i].Code == code || actions[i].OtherCode == code)) return i;
  return ActionCount;
}

// The action a key is bound to; ActionCount for none.
size_t ActionOfKey(const TKeyBindings& bindings, int vk, int place) {
  // The lowest action wins, both when a key is shared and when vk and place are bound to different
  // actions. Zero means absent and matches nothing.
  for (size_t i = 0; i < ActionCount; ++i)
    for (int key : bindings.Keys[i])
      if ((vk != 0 && key == vk) || (place != 0 && key == place)) return i;
  return ActionCount;
}

} // namespace

// Row order must follow TAction, because an index into this table also indexes TKeyBindings::Keys.
// Place('W') is 256 + 4 + 22 = 282, which KeyName writes as scancode:26.
const std::array<TActionInfo, ActionCount>& Actions() {
  static const std::array<TActionInfo, ActionCount> table = {{
      {"forward", VK_W, 0, false, {VK_W}, {Place('W')}, "walk forward"},
      {"back", VK_S, 0, false, {VK_S}, {Place('S')}, "walk back"},
      {"left", VK_A, 0, false, {VK_A}, {Place('A')}, "step left"},
      {"right", VK_D, 0, false, {VK_D}, {Place('D')}, "step right"},
      {"run", VK_SHIFT, 0, false, {VK_SHIFT}, {VK_SHIFT}, "run while held"},
      {"jump", VK_SPACE, 0, true, {VK_SPACE}, {VK_SPACE}, "jump"},
      {"fire", VK_LBUTTON, 0, false, {VK_LBUTTON}, {VK_LBUTTON}, "fire"},
      {"pause", VK_PAUSE, VK_P, true, {VK_P, VK_PAUSE}, {Place('P'), VK_PAUSE}, "pause, or go on"},
      {"restart", VK_F2, 0, true, {VK_F2}, {VK_F2}, "restart the level (Enter as well, once dead)"},
      {"screenshot", VK_F12, 0, true, {VK_F12}, {VK_F12}, "screenshot"},
      {"frame-counter", VK_F11, 0, true, {VK_F11}, {VK_F11}, "frame counter on or off"},
      {"quick-save", VK_F5, 0, true, {VK_F5}, {VK_F5}, "quick save"},
      {"quick-load", VK_F9, 0, true, {VK_F9}, {VK_F9}, "quick load"},
  }};
  return table;
}

TKeyBindings DefaultKeyBindings(bool places) {
  TKeyBindings b;
  for (size_t i = 0; i < ActionCount; ++i) b.Keys[i] = places ? Actions()[i].Places : Actions()[i].Letters;
  return b;
}

// "W, w Shift" gives {87, 16}: commas become spaces and the repeated key is dropped. The old
// contents of keys are lost even on failure, when the words read before the bad one remain in it.
bool ParseKeyList(const std::string& text, std::vector<int>& keys, std::string& error) {
  std::string spaced = text;
  std::replace(spaced.begin(), spaced.end(), ',', ' ');
  std::istringstream in(spaced);
  keys.clear();
  for (std::string word; in >> word;) {
    int key = 0;
    if (!ParseKey(word, key, error)) return false;
    // Compares codes, so a letter and its scancode both stay in the list.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  if (keys.empty()) error = "no key";
  return !keys.empty();
}

// Physical codes start at 0x100, above the virtual-key codes, so the two kinds cannot be confused.
// A code without a name becomes "key N", which ParseKeyList does not read back.
std::string KeyName(int key) {
  if (IsPhysicalKey(key)) return "scancode:" + std::to_string(key - PhysicalKeyBase);
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  if (key >= VK_F1 && key < VK_F1 + 12) return "F" + std::to_string(key - VK_F1 + 1);
  for (const TKeyWord& k : Named)
    if (k.Code == key) return k.Name;
  // Return shares its code with Enter, which stands first in the table and is therefore the name
  // written.
  for (const TKeyWord& k : Kept)
    if (k.Code == key) return k.Name;
  return "key " + std::to_string(key);
}

std::string KeyListText(const std::vector<int>& keys) {
  std::string text;
  for (int key : keys) text += (text.empty() ? "" : " ") + KeyName(key);
  return text;
}

// b starts after a, so no action is compared with itself and first is below second. The outputs
// are left alone when nothing is shared. A letter and its place are different codes and do not
// count as shared.
bool FindSharedKey(const TKeyBindings& bindings, size_t& first, size_t& second, int& key) {
  for (size_t a = 0; a < ActionCount; ++a)
    for (size_t b = a + 1; b < ActionCount; ++b)
      for (int k : bindings.Keys[a])
        if (std::find(bindings.Keys[b].begin(), bindings.Keys[b].end(), k) != bindings.Keys[b].end())
          return first = a, second = b, key = k, true;
  return false;
}

// With forward bound to Up alone, Up delivers 87 (VK_W), while W itself delivers 0, so that the
// old key does not still walk. An unbound key that is no action's code, such as Tab, passes
// through as vk.
int KeyDownCode(const TKeyBindings& bindings, int vk, int place) {
  const size_t bound = ActionOfKey(bindings, vk, place);
  if (bound < ActionCount) return Actions()[bound].Code;
  return ActionOfCode(vk) < ActionCount ? 0 : vk;
}

// A button has no place, hence the 0. Jump bound to mouse2 delivers 32 (VK_SPACE); fire is not
// Pressed, so its button delivers 0 and is read through BoundKeyHeld.
int MouseDownCode(const TKeyBindings& bindings, int button) {
  const size_t bound = ActionOfKey(bindings, button, 0);
  return bound < ActionCount && Actions()[bound].Pressed ? Actions()[bound].Code : 0;
}

// VK_P and VK_PAUSE both lead to the pause action's keys through ActionOfCode. keyHeld must also
// answer physical codes, since bindings may hold them. An action with no keys is never held.
bool BoundKeyHeld(const TKeyBindings& bindings, int code, const std::function<bool(int)>& keyHeld) {
  const size_t action = ActionOfCode(code);
  if (action == ActionCount) return keyHeld(code);
  for (int key : bindings.Keys[action])
    if (keyHeld(key)) return true;
  return false;
}
