// The player's own folders, beside the executable's (platform/ExePath.h):
// where the settings file is read from, where screenshots go and where the
// quick save is kept. Demos have no folder of their own: they are written and
// read where the player names them. Every name is UTF-8; on Windows the
// folders are read by the UTF-16 calls.
#pragma once

#include <string>

// The folder under which programs keep the player's settings:
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; on
// Windows %APPDATA%, else the roaming application data known folder. Empty
// when none is known.
std::string UserSettingsRoot();

// The folder under which programs keep the player's own data (saved games):
// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; on
// Windows %LOCALAPPDATA%, else the local application data known folder.
// Empty when none is known.
std::string UserDataRoot();

// $XDG_CONFIG_HOME/vresk/vresk.cfg, else ~/.config/vresk/vresk.cfg (on
// Windows %APPDATA%\vresk\vresk.cfg); empty when no folder is known.
std::string SettingsFilePath();
// The folder of the settings file, without a final separator; empty as above.
std::string SettingsFolder();

// Where screenshots go: $XDG_PICTURES_DIR/vresk when that variable is an
// absolute path, else the settings file's folder, else the working directory
// (".").
std::string DefaultScreenshotFolder();

// $XDG_DATA_HOME/vresk/saves (else ~/.local/share/vresk/saves; on Windows
// %LOCALAPPDATA%\vresk\saves), beside a content pack the player may keep
// in that vresk folder, not in it; empty when no such folder is known.
std::string QuickSaveDirectory();
