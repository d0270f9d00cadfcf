// What the shell owns and the running game reads: the options it was started
// with (mouse look reads the sensitivity and the inversion), the window mode
// and the view's place on the screen, and what the frame loop shows and keeps.
// Start-up sets it from the options (ApplyViewOptions), the hot keys change
// it. It is not part of the game state (state/GameState.h): no replay or dump
// reads it. ResetShellState puts it back as at program start, as tests and
// repeated replays need.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "app/GameOptions.h"

struct TShellState {
  // The options the running game was started with (or a demo's, when it
  // plays one): the sensitivity and inversion of mouse look, the window size
  // Alt+Enter gives.
  TGameOptions Options;

  // The window mode now (Alt+Enter switches it).
  bool Windowed = false;
  // Set while the window is not the default screen cover: each frame then
  // takes the view size from the window, and mouse look centres on the window.
  bool ViewFollowsWindow = false;
  // The window's top-left corner in screen pixels while the view follows it.
  int32_t ViewLeft = 0, ViewTop = 0;

  // The frame counter in the top-right corner (--show-fps, F11).
  bool ShowFrameCounter = false;
  // A line the frame loop shows in the top-right corner, in place of the
  // frame counter, while it is set: what the player must see at once, such
  // as a recording that can no longer be written.
  std::string CornerNotice;
  // A notice shown there for a moment when no lasting one is set (what a
  // quick save or load did), until BriefNoticeUntil on the steady clock
  // (app/CornerNotice.h).
  std::string BriefNotice;
  std::chrono::steady_clock::time_point BriefNoticeUntil;

  // F12 writes a screenshot (not while a demo plays).
  bool ScreenshotsEnabled = true;
  // Where screenshots go; empty: DefaultScreenshotFolder() (platform/UserFolders.h).
  std::string ScreenshotFolder;
  // The folder the quick save is kept in; empty leaves quick save and load
  // off. The game sets it to QuickSaveDirectory() (platform/UserFolders.h),
  // the simulator to its --save-dir.
  std::string QuickSaveFolder;
};

extern TShellState Shell;

// Shell = TShellState(): as at program start.
void ResetShellState();
