// The hot keys as a table: one row per key. Alt is asked for only when the
// key itself matches, so a key press reads the same inputs as it always did
// (a demo records every reading).
#include "app/HotKeys.h"

#include "app/ShellState.h"
#include "app/Screenshot.h"
#include "app/Unit1.h"
#include "app/WindowPlacement.h"
#include "platform/Forms.h"
#include "platform/Platform.h"

namespace {
const std::vector<THotKey> Rows = {
    {VK_F12, false, "F12",
     [] {
       if (Shell.ScreenshotsEnabled) TakeScreenshot();
     }},
    {VK_F11, false, "F11", [] { Shell.ShowFrameCounter = !Shell.ShowFrameCounter; }},
    {VK_RETURN, true, "Alt+Enter", ToggleFullscreen},
};
} // namespace

const std::vector<THotKey>& HotKeyTable() { return Rows; }

void HandleHotKey(int vk) {
  for (const THotKey& hotKey : Rows)
    if (vk == hotKey.Key && (!hotKey.Alt || IsKeyHeld(VK_MENU))) return hotKey.Action();
}

void InstallHotKeys() {
  if (!Form1) return;
  auto formKeyDown = Form1->OnKeyDown;
  // The form's own checks first, for every key as before; a key that closed
  // the form does nothing more.
  Form1->OnKeyDown = [formKeyDown](TForm* sender, uint16_t& key, TShiftState shift) {
    if (formKeyDown) formKeyDown(sender, key, shift);
    if (!Form1->Closed()) HandleHotKey(key);
  };
}
