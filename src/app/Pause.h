// The pause key, a key the original did not have: P or Pause stops the game
// as a window in the background does (no frame runs, nothing changes) and
// shows "Paused"; pressed again it resumes. Unlike the background pause the
// clock does not count it: the first frame after it is of normal length,
// and every tick the game keeps goes on from where it stopped. The form's
// key-down handler takes the presses, the frame loop applies them, so that
// a demo records and replays a pause as any other key.
#pragma once

// The codes of the pause action (platform/KeyBindings.h): a key bound to it
// arrives as Pause's code; P's is the action too, as demos recorded before
// the bindings hold it.
extern int PauseKey;
extern int PauseKeyOther;

// For every key-down: a press of a pause key (not its auto-repeat) asks the
// frame loop to pause or resume. Reads nothing.
void CheckPauseKey(int vk);
// Once per turn of the message loop, with the window in front and before
// anything of the frame reads the clock: applies a press, and says whether
// the game is paused (the frame loop then runs no frame).
bool UpdatePause();
// The paused picture is on the screen. It belongs to the screen, not to the
// game (a quick save does not keep it): a paused game loaded is drawn anew.
// Cleared by every frame that runs and when the window goes to the back.
extern bool PausedShown;
