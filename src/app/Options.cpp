// Options from the settings file and the command line, and what applies them
// to the running game: window mode, mouse look, frame pacing.
#include "app/Options.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/FrameCounter.h"
#include "app/Screenshot.h"
#include "app/Unit1.h"
#include "platform/ExePath.h"
#include "platform/Forms.h"
#include "platform/PrintableText.h"
#include "world/DataError.h"
#include "world/FileRead.h"

double MouseSensitivity = 8;
bool InvertMouse = false;
bool ViewFollowsWindow = false;
TGameOptions ActiveOptions;

// From project(... VERSION) in the top CMakeLists.txt.
const char* const GameVersion = VRESK_VERSION;

// The text is laid out as --help prints it.
// clang-format off
const char* const OptionsUsage =
    "usage: vresk [OPTION]...\n"
    "  --window WxH          a normal window of that size\n"
    "  --fullscreen          cover the screen without a border (default)\n"
    "  --display N           the monitor to cover (0 is the primary one)\n"
    "  --sensitivity P       mouse pixels per degree of turn (default 8)\n"
    "  --invert-mouse        moving the mouse up looks down\n"
    "  --mouse warp|relative re-centre the cursor (default) or use relative mode\n"
    "  --vsync               wait for the display's refresh when presenting\n"
    "  --max-fps N           at most N frames per second (0: no cap, default)\n"
    "  --show-fps            frame counter in the top-right corner (F11 toggles)\n"
    "  --data DIR            the directory holding data/ (default: searched, below)\n"
    "  --no-sound            play silently, without opening an audio device\n"
    "  --volume N            sound volume from 0 to 100 (default 100)\n"
    "  --record FILE         record a demo while playing\n"
    "  --force               let --record write over an existing demo\n"
    "  --playdemo FILE       watch a demo\n"
    "  --timedemo FILE       play a demo as fast as possible and print the speed\n"
    "  --help, --version\n"
    "Settings file: $XDG_CONFIG_HOME/vresk/vresk.cfg (else ~/.config/vresk/vresk.cfg),\n"
    "\"key = value\" lines with the option names as keys; the command line wins.\n"
#ifdef _WIN32
    "Content pack: the first of these folders that holds data\\: --data DIR; the\n"
    "executable's folder; ..\\share\\vresk from it.\n";
#else
    "Content pack: the first of these folders that holds data/: --data DIR; the\n"
    "executable's folder; ../share/vresk from it; $XDG_DATA_HOME/vresk (else\n"
    "~/.local/share/vresk); each of $XDG_DATA_DIRS/vresk (else /usr/local/share\n"
    "and /usr/share); " VRESK_INSTALLED_DATA_DIR ".\n";
#endif
// clang-format on

namespace {

#ifdef _WIN32
const char* const SettingsSeparator = "\\/";
#else
const char* const SettingsSeparator = "/";
#endif

const uint64_t MaxSettingsBytes = 1 << 20;

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool WholeNumber(const std::string& text, int64_t min, int64_t max, int64_t& out) {
  if (text.empty() || text.size() > 12) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  errno = 0;
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || v < min || v > max) return false;
  out = v;
  return true;
}

bool Truth(const std::string& text, bool& out) {
  if (text == "true" || text == "yes" || text == "on" || text == "1") return out = true, true;
  if (text == "false" || text == "no" || text == "off" || text == "0") return out = false, true;
  return false;
}

bool WindowSize(const std::string& text, int32_t& w, int32_t& h) {
  size_t x = text.find('x');
  int64_t a = 0, b = 0;
  if (x == std::string::npos || !WholeNumber(text.substr(0, x), 320, 16384, a) ||
      !WholeNumber(text.substr(x + 1), 240, 16384, b))
    return false;
  w = static_cast<int32_t>(a);
  h = static_cast<int32_t>(b);
  return true;
}

// One setting by name; the same names serve the settings file and the
// command line. where prefixes every error ("--sensitivity" or "file:3").
// Returns false for a name that is no setting.
bool ApplySetting(const std::string& key, const std::string& value, const std::string& where,
                  TGameOptions& o) {
  auto bad = [&](const char* expected) {
    throw TOptionError(where + ": bad value '" + Printable(value) + "' for " + key + " (" + expected + ")");
  };
  bool flag = false;
  int64_t n = 0;
  if (key == "window") {
    if (!WindowSize(value, o.WindowWidth, o.WindowHeight)) bad("WxH, at least 320x240, e.g. 1280x720");
    o.Windowed = true;
  } else if (key == "fullscreen") {
    if (!Truth(value, flag)) bad("true or false");
    o.Windowed = !flag;
  } else if (key == "display") {
    if (!WholeNumber(value, 0, 63, n)) bad("a monitor number from 0");
    o.Display = static_cast<int32_t>(n);
  } else if (key == "sensitivity") {
    char* end = nullptr;
    errno = 0;
    double v = value.empty() ? 0 : std::strtod(value.c_str(), &end);
    if (value.empty() || errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0.01 || v > 10000)
      bad("pixels per degree, from 0.01 to 10000");
    o.Sensitivity = v;
  } else if (key == "invert-mouse") {
    if (!Truth(value, flag)) bad("true or false");
    o.InvertMouse = flag;
  } else if (key == "mouse") {
    if (value == "relative")
      o.RelativeMouse = true;
    else if (value == "warp")
      o.RelativeMouse = false;
    else
      bad("warp or relative");
  } else if (key == "vsync") {
    if (!Truth(value, flag)) bad("true or false");
    o.VSync = flag;
  } else if (key == "max-fps") {
    if (!WholeNumber(value, 0, 10000, n)) bad("frames per second from 1 to 10000, or 0 for no cap");
    o.MaxFps = static_cast<int32_t>(n);
  } else if (key == "show-fps") {
    if (!Truth(value, flag)) bad("true or false");
    o.ShowFps = flag;
  } else if (key == "sound") {
    if (!Truth(value, flag)) bad("on or off");
    o.Sound = flag;
  } else if (key == "no-sound") {
    if (!Truth(value, flag)) bad("true or false");
    o.Sound = !flag;
  } else if (key == "volume") {
    if (!WholeNumber(value, 0, 100, n)) bad("a whole number from 0 to 100");
    o.Volume = static_cast<int32_t>(n);
  } else if (key == "data") {
    if (value.empty()) bad("a directory");
    o.DataDir = value;
  } else {
    return false;
  }
  // Where each value came from, so that a later error blames the right place.
  o.Origin[key] = where;
  return true;
}

bool IsFlag(const std::string& key) {
  return key == "fullscreen" || key == "invert-mouse" || key == "vsync" || key == "show-fps" || key == "no-sound";
}

bool TakesValue(const std::string& key) {
  return key == "window" || key == "display" || key == "sensitivity" || key == "mouse" || key == "max-fps" ||
         key == "data" || key == "sound" || key == "volume";
}

} // namespace

std::string SettingsFilePath() {
  const std::string root = UserSettingsRoot();
  if (root.empty()) return {};
#ifdef _WIN32
  return root + "\\vresk\\vresk.cfg";
#else
  return root + "/vresk/vresk.cfg";
#endif
}

std::string SettingsFolder() {
  const std::string file = SettingsFilePath();
  return file.empty() ? std::string() : file.substr(0, file.find_last_of(SettingsSeparator));
}

void ReadSettingsText(const std::string& text, const std::string& fileName, TGameOptions& options) {
  // An editor that saves "UTF-8 with signature" puts a byte-order mark first.
  const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
  std::istringstream in(bom ? text.substr(3) : text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = fileName + ":" + std::to_string(number);
    // Every value is used as a C string somewhere (a path, a number): a NUL
    // would cut it silently.
    if (line.find('\0') != std::string::npos)
      throw TOptionError(where + ": a NUL byte in '" + Printable(line) + "' (not a text file?)");
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos)
      throw TOptionError(where + ": expected 'key = value', found '" + Printable(line) + "'");
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (key.empty()) throw TOptionError(where + ": a setting without a key");
    if (!ApplySetting(key, value, where, options))
      throw TOptionError(where + ": unknown key '" + Printable(key) + "'");
  }
}

void ReadSettingsFile(const std::string& path, TGameOptions& options) {
  if (path.empty()) return;
  std::error_code ec;
  // The name is UTF-8; on Windows the narrow one would be read in the ANSI code page.
  const std::filesystem::path native(std::u8string(path.begin(), path.end()));
  const auto status = std::filesystem::status(native, ec);
  if (status.type() == std::filesystem::file_type::not_found) return;
  if (status.type() != std::filesystem::file_type::regular)
    throw TOptionError(path + ": the settings file is not a regular file");
  // The size is looked at before anything is read: a huge (or sparse) file
  // costs nothing.
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadWholeFile(path, MaxSettingsBytes, "not a settings file (over 1 MB)");
  } catch (const TDataError& e) {
    throw TOptionError(e.what());
  }
  ReadSettingsText(std::string(bytes.begin(), bytes.end()), path, options);
}

bool ReportSettingsError(const std::string& message) {
  const std::string line = PrintableText(message);
  std::fprintf(stderr, "vresk: %s\n", line.c_str());
  std::fflush(stderr);
  return MakeSdlBackend()->ErrorDialog("Vresk Remake", line + "\n\nGo on: start without the settings file.");
}

std::string OptionSource(const TGameOptions& options, const std::string& key, const std::string& value) {
  const auto at = options.Origin.find(key);
  const std::string where = at == options.Origin.end() ? "--" + key : at->second;
  // The command line names the option as given; a file names its line.
  if (where.rfind("--", 0) == 0) return "--" + key + " " + PrintableText(value);
  return where + ": " + key + " = " + PrintableText(value);
}

void ParseCommandLine(const std::vector<std::string>& args, TGameOptions& o) {
  bool modeGiven = false;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg.rfind("--", 0) != 0) throw TOptionError("unexpected argument '" + arg + "' (see --help)");
    std::string key = arg.substr(2);
    std::string value;
    bool hasValue = false;
    if (size_t eq = key.find('='); eq != std::string::npos) {
      value = key.substr(eq + 1);
      key.erase(eq);
      hasValue = true;
    }
    if (key == "help" || key == "version") {
      if (hasValue) throw TOptionError(arg + ": takes no value");
      (key == "help" ? o.Help : o.Version) = true;
      continue;
    }
    if (IsFlag(key)) {
      if (hasValue) throw TOptionError(arg + ": takes no value");
      ApplySetting(key, "true", arg, o);
      continue;
    }
    const bool demo = key == "record" || key == "playdemo" || key == "timedemo";
    if (!demo && !TakesValue(key)) throw TOptionError("unknown option '--" + key + "' (see --help)");
    if (!hasValue) {
      if (i + 1 >= args.size()) throw TOptionError("--" + key + " needs a value");
      value = args[++i];
    }
    if (demo) {
      if (modeGiven) throw TOptionError("only one of --record, --playdemo, --timedemo");
      if (value.empty()) throw TOptionError("--" + key + " needs a file");
      modeGiven = true;
      o.Mode = key == "record" ? TRunMode::Record : key == "playdemo" ? TRunMode::PlayDemo : TRunMode::TimeDemo;
      o.DemoFile = value;
      continue;
    }
    ApplySetting(key, value, "--" + key, o);
  }
}

int32_t ViewLeft = 0, ViewTop = 0;

namespace {
bool WindowedNow = false;

void PlaceWindow(bool windowed) {
  WindowedNow = windowed;
  ViewFollowsWindow = true;
  PlatformBackend().SetWindowBordered(windowed);
  Form1->BorderStyle = windowed ? bsSingle : bsNone;
  // In 64 bits: the screen size may come from a demo, whatever it says.
  const int64_t sw = Screen.Width(), sh = Screen.Height();
  const int32_t w = windowed ? ActiveOptions.WindowWidth : Screen.Width();
  const int32_t h = windowed ? ActiveOptions.WindowHeight : Screen.Height();
  Form1->SetWidth(w);
  Form1->SetHeight(h);
  Form1->SetTop(windowed ? static_cast<int32_t>(std::clamp<int64_t>((sh - h) / 2, 0, INT32_MAX)) : 0);
  Form1->SetLeft(windowed ? static_cast<int32_t>(std::clamp<int64_t>((sw - w) / 2, 0, INT32_MAX)) : 0);
}
} // namespace

void ApplyViewOptions(const TGameOptions& options) {
  ActiveOptions = options;
  MouseSensitivity = options.Sensitivity;
  InvertMouse = options.InvertMouse;
  if (options.Windowed && Form1) PlaceWindow(true);
}

void ToggleFullscreen() {
  if (Form1) PlaceWindow(!WindowedNow);
}

void FollowWindow() {
  if (!ViewFollowsWindow) return;
  const TRect r = PlatformBackend().WindowBounds();
  if (r.Width <= 0 || r.Height <= 0) return;
  ViewLeft = r.Left;
  ViewTop = r.Top;
  ViewWidth = r.Width;
  ViewHeight = r.Height;
}

void PaceFrame(int32_t maxFps) {
  if (maxFps <= 0) return;
  using Clock = std::chrono::steady_clock;
  static Clock::time_point next;
  const auto period = std::chrono::nanoseconds(1000000000LL / maxFps);
  const Clock::time_point now = Clock::now();
  if (next > now) std::this_thread::sleep_until(next);
  // A frame that ran late starts the schedule afresh instead of being
  // followed by a burst of unpaced frames.
  next = std::max(next, now) + period;
}

bool ScreenshotsEnabled = true;

void HandleHotKey(int vk) {
  if (vk == VK_F12) {
    if (ScreenshotsEnabled) TakeScreenshot();
  } else if (vk == VK_F11) {
    ShowFrameCounter = !ShowFrameCounter;
  } else if (vk == VK_RETURN && IsKeyHeld(VK_MENU)) {
    ToggleFullscreen();
  }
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

std::string DemoSettingsText(const TGameOptions& o) {
  char text[160];
  std::snprintf(text, sizeof text, "window = %dx%d\nfullscreen = %s\nsensitivity = %.17g\ninvert-mouse = %s\n",
                o.WindowWidth, o.WindowHeight, o.Windowed ? "false" : "true", o.Sensitivity,
                o.InvertMouse ? "true" : "false");
  return text;
}
