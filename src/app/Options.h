// The player's options: the command line and the settings file, the values
// the shell and mouse look read from them, and the few actions the command
// line selects (play, record, play back, time a demo). main.cpp parses them;
// the simulator applies a demo's recorded options through ApplyViewOptions.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

enum class TRunMode { Play, Record, PlayDemo, TimeDemo };

struct TGameOptions {
  // Window: the default is the borderless cover of the primary screen.
  bool Windowed = false;
  int32_t WindowWidth = 1280; // the window Alt+Enter or --window gives
  int32_t WindowHeight = 720;
  int32_t Display = 0;

  double Sensitivity = 8; // pixels of cursor movement per degree
  bool InvertMouse = false;
  bool RelativeMouse = false; // SDL relative mode instead of re-centring

  bool VSync = false;
  int32_t MaxFps = 0; // 0: no cap
  bool ShowFps = false;

  std::string DataDir; // holds data/; empty: the executable's directory

  bool Sound = true;    // false: no audio device is opened
  int32_t Volume = 100; // 0 to 100

  TRunMode Mode = TRunMode::Play;
  std::string DemoFile;
  bool Help = false;
  bool Version = false;

  // Where each setting given was taken from, by its name: "--data" for the
  // command line, "path:3" for a line of a settings file.
  std::map<std::string, std::string> Origin;
};

// A bad option or setting. The text is one line and names the option, or the
// settings file and line.
struct TOptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// $XDG_CONFIG_HOME/vresk/vresk.cfg, else ~/.config/vresk/vresk.cfg (on
// Windows %APPDATA%\vresk\vresk.cfg), as UTF-8; empty when no folder is known.
std::string SettingsFilePath();
// The folder of the settings file, without a final separator; empty as above.
std::string SettingsFolder();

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

// The command line over what the settings gave (argv[0] is skipped).
void ParseCommandLine(const std::vector<std::string>& args, TGameOptions& options);

extern const char* const OptionsUsage;
extern const char* const GameVersion;

// What mouse look reads: 8 and false unless an option says otherwise.
extern double MouseSensitivity;
extern bool InvertMouse;

// Set while the window is not the default screen cover: each frame then takes
// the view size from the window, and mouse look centres on the window.
extern bool ViewFollowsWindow;
// The window's top-left corner in screen pixels while the view follows it.
extern int32_t ViewLeft, ViewTop;
// Takes the view size and place from the window (once per frame).
void FollowWindow();
// The options the running game was started with (the shell's hot keys and
// the demo header read them).
extern TGameOptions ActiveOptions;

// Applies the view options to the main form once start-up has run: the
// window mode and size, mouse sensitivity and inversion. The game and the
// demo replay call it at the same point, so that both read the same inputs.
void ApplyViewOptions(const TGameOptions& options);

// Alt+Enter: between the screen cover and a normal window.
void ToggleFullscreen();

// Frame pacing for --max-fps: sleeps until 1/MaxFps after the previous frame.
void PaceFrame(int32_t maxFps);

// The shell's keys, after the form's own key-down checks: F12 screenshot
// (when ScreenshotsEnabled), F11 frame counter, Alt+Enter window mode. The
// game and the demo replay install them alike, so that both read the same.
extern bool ScreenshotsEnabled;
void HandleHotKey(int vk);
void InstallHotKeys();

// The options a demo carries so that it plays as it was recorded (window
// mode and size, sensitivity, inversion), as settings-file lines.
std::string DemoSettingsText(const TGameOptions& options);
