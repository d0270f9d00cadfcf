// The shell's keys, after the form's own key-down checks: F12 screenshot
// (while screenshots are enabled), F11 frame counter, Alt+Enter window mode.
// The game and the demo replay install them alike, so that both read the
// same inputs: a recorded hot key replays.
#pragma once

#include <cstdint>
#include <vector>

struct THotKey {
  uint16_t Key;     // VK_ code
  bool Alt;         // only while Alt is held
  const char* Name; // as README's controls table writes it
  void (*Action)();
};

// The rows, in the order they are looked at.
const std::vector<THotKey>& HotKeyTable();

// The first row for the key does its action.
void HandleHotKey(int vk);
// Chains HandleHotKey after the main form's own OnKeyDown.
void InstallHotKeys();
