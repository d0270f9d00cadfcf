// The rows of the option table, in the order --help and README list them.
// A row's Help is the --help line as it prints; Expected is the end of the
// message for a bad value; Default is README's Default column (a test holds
// the two to each other).
#include "app/OptionTable.h"

#include <cstdio>

namespace {

using T = TOptionType;
using O = TGameOptions;
using V = TOptionValue;

std::string TruthText(bool value) { return value ? "true" : "false"; }

// As many digits as bring the same double back.
std::string ExactText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

const std::vector<TOptionRow> Rows = {
    {.Name = "window",
     .Key = "window",
     .Type = T::Size,
     .Min = 320,
     .Max = 16384,
     .MinHeight = 240,
     .Argument = "WxH",
     .Expected = "WxH, at least 320x240, e.g. 1280x720",
     .Default = "the screen cover",
     .Help = "a normal window of that size",
     .Set =
         [](O& o, const V& v) {
           o.Windowed = true;
           o.WindowWidth = v.Width;
           o.WindowHeight = v.Height;
         },
     .Recorded = [](const O& o) { return std::to_string(o.WindowWidth) + "x" + std::to_string(o.WindowHeight); }},
    {.Name = "fullscreen",
     .Key = "fullscreen",
     .Type = T::Flag,
     .Expected = "true or false",
     .Default = "on",
     .Help = "cover the screen without a border (default)",
     .Set = [](O& o, const V& v) { o.Windowed = !v.Truth; },
     .Recorded = [](const O& o) { return TruthText(!o.Windowed); }},
    {.Name = "display",
     .Key = "display",
     .Type = T::Whole,
     .Min = 0,
     .Max = 63,
     .Argument = "N",
     .Expected = "a monitor number from 0",
     .Default = "0",
     .Help = "the monitor to cover (0 is the primary one)",
     .Set = [](O& o, const V& v) { o.Display = static_cast<int32_t>(v.Whole); }},
    {.Name = "sensitivity",
     .Key = "sensitivity",
     .Type = T::Real,
     .Min = 0.01,
     .Max = 10000,
     .Argument = "P",
     .Expected = "pixels per degree, from 0.01 to 10000",
     .Default = "8",
     .Help = "mouse pixels per degree of turn (default 8)",
     .Set = [](O& o, const V& v) { o.Sensitivity = v.Real; },
     .Recorded = [](const O& o) { return ExactText(o.Sensitivity); }},
    {.Name = "invert-mouse",
     .Key = "invert-mouse",
     .Type = T::Flag,
     .Expected = "true or false",
     .Default = "off",
     .Help = "moving the mouse up looks down",
     .Set = [](O& o, const V& v) { o.InvertMouse = v.Truth; },
     .Recorded = [](const O& o) { return TruthText(o.InvertMouse); }},
    {.Name = "mouse",
     .Key = "mouse",
     .Type = T::Choice,
     .Argument = "warp|relative",
     .Expected = "warp or relative",
     .Default = "`warp`",
     .Help = "re-centre the cursor (default) or use relative mode",
     .Set = [](O& o, const V& v) { o.RelativeMouse = v.Choice == 1; }},
    {.Name = "vsync",
     .Key = "vsync",
     .Type = T::Flag,
     .Expected = "true or false",
     .Default = "off",
     .Help = "wait for the display's refresh when presenting",
     .Set = [](O& o, const V& v) { o.VSync = v.Truth; }},
    {.Name = "max-fps",
     .Key = "max-fps",
     .Type = T::Whole,
     .Min = 0,
     .Max = 10000,
     .Argument = "N",
     .Expected = "frames per second from 1 to 10000, or 0 for no cap",
     .Default = "0 (no cap)",
     .Help = "at most N frames per second (0: no cap, default)",
     .Set = [](O& o, const V& v) { o.MaxFps = static_cast<int32_t>(v.Whole); }},
    {.Name = "show-fps",
     .Key = "show-fps",
     .Type = T::Flag,
     .Expected = "true or false",
     .Default = "off",
     .Help = "frame counter in the top-right corner (F11 toggles)",
     .Set = [](O& o, const V& v) { o.ShowFps = v.Truth; }},
    {.Name = "data",
     .Key = "data",
     .Type = T::Text,
     .Argument = "DIR",
     .Expected = "a directory",
     .Default = "searched (see [Install](#install))",
     .Help = "the directory holding data/ (default: searched, below)",
     .Set = [](O& o, const V& v) { o.DataDir = v.Text; }},
    {.Name = "no-sound",
     .Key = "no-sound",
     .Type = T::Flag,
     .Expected = "true or false",
     .Default = "off",
     .Help = "play silently, without opening an audio device",
     .Set = [](O& o, const V& v) { o.Sound = !v.Truth; }},
    // The same switch the other way round, as a truth value; --help names
    // only --no-sound.
    {.Name = "sound",
     .Key = "sound",
     .Type = T::Truth,
     .Argument = "on|off",
     .Expected = "on or off",
     .Default = "on",
     .Help = nullptr,
     .Set = [](O& o, const V& v) { o.Sound = v.Truth; }},
    {.Name = "volume",
     .Key = "volume",
     .Type = T::Whole,
     .Min = 0,
     .Max = 100,
     .Argument = "N",
     .Expected = "a whole number from 0 to 100",
     .Default = "100",
     .Help = "sound volume from 0 to 100 (default 100)",
     .Set = [](O& o, const V& v) { o.Volume = static_cast<int32_t>(v.Whole); }},
    {.Name = "record",
     .Key = "",
     .Type = T::Demo,
     .Argument = "FILE",
     .Help = "record a demo while playing",
     .Set =
         [](O& o, const V& v) {
           o.Mode = TRunMode::Record;
           o.DemoFile = v.Text;
         }},
    {.Name = "force",
     .Key = "",
     .Type = T::Switch,
     .Help = "let --record write over an existing demo",
     .Set = [](O& o, const V& v) { o.Force = v.Truth; }},
    {.Name = "playdemo",
     .Key = "",
     .Type = T::Demo,
     .Argument = "FILE",
     .Help = "watch a demo",
     .Set =
         [](O& o, const V& v) {
           o.Mode = TRunMode::PlayDemo;
           o.DemoFile = v.Text;
         }},
    {.Name = "timedemo",
     .Key = "",
     .Type = T::Demo,
     .Argument = "FILE",
     .Help = "play a demo as fast as possible and print the speed",
     .Set =
         [](O& o, const V& v) {
           o.Mode = TRunMode::TimeDemo;
           o.DemoFile = v.Text;
         }},
    {.Name = "help", .Key = "", .Type = T::Answer, .Set = [](O& o, const V& v) { o.Help = v.Truth; }},
    {.Name = "version", .Key = "", .Type = T::Answer, .Set = [](O& o, const V& v) { o.Version = v.Truth; }},
};

} // namespace

// The text is laid out as --help prints it.
// clang-format off
const char* const OptionsUsageEnd =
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

const std::vector<TOptionRow>& OptionTable() { return Rows; }

const TOptionRow* OptionNamed(const std::string& name) {
  for (const TOptionRow& row : Rows)
    if (name == row.Name) return &row;
  return nullptr;
}

const TOptionRow* OptionWithKey(const std::string& key) {
  for (const TOptionRow& row : Rows)
    if (*row.Key && key == row.Key) return &row;
  return nullptr;
}
