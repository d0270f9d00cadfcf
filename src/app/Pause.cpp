// The pause key: presses taken at key-down, applied by the frame loop.
#include "app/Pause.h"

#include "platform/Platform.h"
#include "state/GameState.h"

int PauseKey = VK_P;
int PauseKeyOther = VK_PAUSE;
bool PausedShown = false;

void CheckPauseKey(int vk) {
  if (vk != PauseKey && vk != PauseKeyOther) return;
  // A held key repeats its key-down: only the press counts, until the frame
  // loop has seen the key released.
  if (PauseKeyHeld != 0) return;
  PauseKeyHeld = vk;
  PausePressed = true;
}

bool UpdatePause() {
  // The key is polled only while a press of it is outstanding, so a game
  // that never pauses reads nothing more than it always did.
  if (PauseKeyHeld != 0 && !IsKeyHeld(PauseKeyHeld)) PauseKeyHeld = 0;
  if (PausePressed) {
    PausePressed = false;
    if (!GamePaused) {
      GamePaused = true;
      PausedShown = false;
      PausedAtTick = GetTickCount();
      PausedAtCounter = HighResCounter();
    } else {
      // The clock goes on from where the pause took it: the time in between
      // belongs to no frame, and no tick the game keeps moves on by it.
      GamePaused = false;
      SetGameClock(PausedAtTick, PausedAtCounter);
    }
  }
  return GamePaused;
}
