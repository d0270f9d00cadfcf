// The player's options: the command line and the settings file, read by the
// rows of the option table (app/OptionTable.h), and the few actions the
// command line selects (play, record, play back, time a demo). main.cpp reads
// them; the simulator reads a demo's recorded options with ReadDemoSettings.
#pragma once

#include <string>
#include <vector>

#include "app/GameOptions.h"

// Reads "key = value" lines into options. A byte-order mark at the start is
// skipped. A missing file is no error; an unreadable one, one over 1 MB (refused
// before it is read), a NUL byte, an unknown key or a bad value is.
void ReadSettingsText(const std::string& text, const std::string& fileName, TGameOptions& options);
void ReadSettingsFile(const std::string& path, TGameOptions& options);

// A bad settings file at start-up: on stderr and in the error dialog, since a
// player who started the game from a menu has no terminal to read. True when
// the player chose to go on (without the settings file).
bool ReportSettingsError(const std::string& message);

// The place a value came from, for an error about it found later:
// "--data VALUE" from the command line, "path:3: data = VALUE" from a file.
std::string OptionSource(const TGameOptions& options, const std::string& key, const std::string& value);

// The options of the program itself, looked at before the settings file is
// read: --help and --version (which answer even when the file is bad) set
// program.Help or program.Version and end the scan there; --force sets
// program.Force and is not passed on. The file name after a demo option is
// passed on unread, and may not be an option. Returns the arguments for
// ParseCommandLine (argv[0] first).
std::vector<std::string> TakeProgramOptions(const std::vector<std::string>& args, TGameOptions& program);

// The command line over what the settings gave (argv[0] is skipped).
void ParseCommandLine(const std::vector<std::string>& args, TGameOptions& options);

// What --help prints: a line for each row of the option table, then where
// the settings file is.
std::string OptionsUsage();
extern const char* const GameVersion;

// The options a demo carries so that it plays as it was recorded (window
// mode and size, sensitivity, inversion, the picture's settings), as
// settings-file lines.
std::string DemoSettingsText(const TGameOptions& options);
// Reads a demo's settings over the player's options. The picture's settings
// go back to their defaults first: a demo recorded before they existed was
// recorded with the defaults, and carries none of them.
void ReadDemoSettings(const std::string& text, const std::string& fileName, TGameOptions& options);

// The keys of the actions: the bindings given over the defaults (by letter,
// or by place with `keys = positions`). Two actions with a key in common are
// an error naming the binding given and the other action.
TKeyBindings KeyBindingsOf(const TGameOptions& options);
