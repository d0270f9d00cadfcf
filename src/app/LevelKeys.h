// The keys that act on the level in play: restart (Enter once the player is
// dead, RestartKey at any time), quick save and quick load. The form's
// key-down handler calls CheckLevelKeys for every key-down after its own
// checks, so that the game, the simulator and a demo's replay act on them
// alike. None of them is a key the game had before; unpressed, nothing here
// runs.
#pragma once

#include <string>

// The codes of the restart, quick save and quick load actions
// (platform/KeyBindings.h): F2, F5 and F9, whatever keys they are bound to.
extern int RestartKey;
extern int QuickSaveKey;
extern int QuickLoadKey;

// The one quick save in Shell.QuickSaveFolder (app/ShellState.h); empty
// while that is.
std::string QuickSavePath();

// F5 writes the whole game state to QuickSavePath() (made on the data pack
// in play, whose digest it carries); F9 puts the game back to it, or refuses
// it with the file and the fault named and changes nothing. Each says what
// it did in the corner for a moment and on the standard streams.
//
// Demos: a load brings in state the demo's readings cannot give back, so
// quick load is refused while a demo is recorded or played. A quick save
// changes nothing and is recorded; played back, it takes the same readings
// and writes nothing (the player's own quick save stays as it is).
void CheckLevelKeys(int vk);
void QuickSave();
void QuickLoad();
