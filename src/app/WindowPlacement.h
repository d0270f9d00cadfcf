// The window's place and mode, and the view that follows it: the options'
// window at start-up, Alt+Enter between the screen cover and a window, and
// once a frame the view size and place taken from the window while it is not
// the default screen cover. What they set is in the shell's state
// (app/ShellState.h).
#pragma once

#include "app/GameOptions.h"

// Applies the view options to the main form once start-up has run: the
// window mode and size, and (through Shell.Options, which mouse look reads)
// the sensitivity and inversion. The game and the demo replay call it at the
// same point, so that both read the same inputs.
void ApplyViewOptions(const TGameOptions& options);

// Alt+Enter: between the screen cover and a normal window.
void ToggleFullscreen();

// Takes the view size and place from the window (once per frame) while the
// view follows it.
void FollowWindow();
