// The rows of the option table, in the order --help and README list them.
// A row's Help is the --help line as it prints; Expected is the end of the
// message for a bad value; Default is README's Default column (a test holds
// the two to each other).
#include "app/OptionTable.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cstdio>

#include "platform/WindowLimits.h"

namespace {

using T = TOptionType;
using O = TGameOptions;
using V = TOptionValue;

// These words are two of those that Truth in Options.cpp accepts, so a Flag or Truth row written
// into a demo's settings text reads back as the same value.
std::string TruthText(bool value) { return value ? "true" : "false"; }

// A picture setting's text for the demo, empty at its default.
template <class TField>
std::string Picture(const TGameOptions& o, TField TViewSettings::*field, const std::string& text) {
  // The comparison is exact, for the doubles too, and is made with a freshly built TViewSettings,
  // so a changed default there needs no change here. DemoSettingsText writes no line for an empty
  // text. The caller builds the text before this test runs, so making it has to work for the
  // default value as well.
  return o.View.*field == TViewSettings{}.*field ? std::string() : text;
}

// The crosshair's shapes in the order of TCrosshairShape.
const char* const CrosshairWords[] = {"dot", "cross", "none"};

// As many digits as bring the same double back.
std::string ExactText(double value) {
  // The longest text %.17g can give is 24 characters (sign, 17 digits, point and an exponent such
  // as e-308), so it fits with its closing NUL.
  char text[32];
  // 17 significant digits identify a double exactly: 0.1 is written as 0.10000000000000001, 8 as
  // plain 8, and RealNumber reads either back to the same bits. With fewer digits a played demo
  // could turn by slightly different angles than the recorded run.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A row's Set is a plain function pointer and cannot capture which action it serves. The action's
// number is therefore a template argument, which makes a separate function for each action.
template <size_t Action>
void SetKeys(O& o, const V& v) {
  // The whole list is replaced, not added to, so the last binding applied for an action wins. An
  // action whose list stays empty keeps its default keys in KeyBindingsOf.
  o.BoundKeys[Action] = v.Keys;
}

// The index sequence 0, 1, ... ActionCount - 1 is expanded into one SetKeys instance per number,
// so entry i of the array sets BoundKeys[i]. The sequence must be ActionCount long: a shorter one
// would leave null entries at the end, and ApplyOption calls Set without testing it.
template <size_t... Action>
constexpr std::array<void (*)(O&, const V&), ActionCount> KeySetters(std::index_sequence<Action...>) {
  return {&SetKeys<Action>...};
}

// The key rows, after the controller's: the choice of default keys, then a
// bind-ACTION row for each action of the binding table. A demo carries none
// of them: it records actions, not keys (platform/KeyBindings.h).
std::vector<TOptionRow> WithKeyRows(std::vector<TOptionRow> rows) {
  // The rows keep pointers into these for the life of the program.
  static std::vector<std::string> names, defaults;
  // Without the reserve, growth would move the strings while earlier rows already point into them,
  // and a short string keeps its characters inside itself, so those pointers would dangle. The
  // loop below adds exactly ActionCount strings to each list. This holds for one call only: a
  // second would add to the same static lists and outgrow the room.
  names.reserve(ActionCount);
  defaults.reserve(ActionCount);
  static const auto setters = KeySetters(std::make_index_sequence<ActionCount>());
  // The argument WAY only names the value, so ChoiceOf searches Words: letters is place 0 and
  // positions place 1, which is what Set compares with. Changing the order of the words would swap
  // their meaning.
  std::vector<TOptionRow> keys = {
      {.Name = "keys",
       .Key = "keys",
       .Type = T::Choice,
       .Argument = "WAY",
       .Words = "letters|positions",
       .Expected = "letters or positions",
       .Default = "`letters`",
       .Help = "default keys by letter (default) or by their places on a US keyboard: positions",
       .Set = [](O& o, const V& v) { o.PlaceKeys = v.Choice == 1; }}};
  // The index i ties three things together: the entry in Actions(), the setter and the slot in
  // BoundKeys. KeyBindingsOf walks the same numbers, so they must stay in step.
  for (size_t i = 0; i < ActionCount; ++i) {
    // KeyBindingsOf builds the same "bind-" name to look up in Origin where a binding came from.
    // If the two spellings differed, a clash of keys would be blamed on the command line even when
    // the settings file gave it.
    names.push_back("bind-" + std::string(Actions()[i].Name));
    defaults.push_back(KeyListText(Actions()[i].Letters));
    // The null Help keeps these rows out of the option list of --help, where KeysUsage describes
    // the actions instead. A bad value is reported with ParseKeyList's own explanation, so
    // Expected does not appear in that message.
    keys.push_back({.Name = names.back().c_str(),
                    .Key = names.back().c_str(),
                    .Type = T::Keys,
                    .Argument = "KEY...",
                    .Expected = "key names or scancode:N",
                    .Default = defaults.back().c_str(),
                    .Help = nullptr,
                    .Set = setters[i]});
  }
  // The names are compared as strings, since comparing the char pointers would compare addresses.
  // A row named pad-dead-zone has to be in the list: the insertion below steps one past the row
  // found, which is not allowed from the end.
  const auto after = std::find_if(rows.begin(), rows.end(),
                                  [](const TOptionRow& row) { return std::string(row.Name) == "pad-dead-zone"; });
  // The rows are copied, but their text pointers lead to the static strings and to literals, so
  // they outlive the local vector.
  rows.insert(after + 1, keys.begin(), keys.end());
  return rows;
}

// The order matters beyond the listing: DemoSettingsText writes its lines in it, and OptionsUsage
// joins neighbouring rows with an empty Help, so help and version must stay side by side. The
// fields of a row must be named in the order TOptionRow declares them. Where two rows set one
// field, as no-pad and pad do, the one applied last wins.
const std::vector<TOptionRow> Rows = WithKeyRows({
    {.Name = "window",
     .Key = "window",
     .Type = T::Size,
     .Min = 320,
     .Max = MaxWindowSide,
     .MinHeight = 240,
     .Argument = "WxH",
     .Expected = "WxH, at least 320x240, e.g. 1280x720",
     .Default = "the screen cover",
     .Help = "a normal window of that size",
     .Set =
         [](O& o, const V& v) {
           // Giving a size also chooses a window. A demo carries both this row and fullscreen, so
           // fullscreen must come later in the table: for a run that covered the screen, the size
           // line sets Windowed to true and the "fullscreen = true" line after it sets it back to
           // false.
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
     .Help = "re-centre the cursor (default) or turn by every pixel of relative motion",
     .Set = [](O& o, const V& v) { o.RelativeMouse = v.Choice == 1; },
     .Recorded = [](const O& o) { return std::string(o.RelativeMouse ? "relative" : "warp"); }},
    {.Name = "no-pad",
     .Key = "no-pad",
     .Type = T::Flag,
     .Expected = "true or false",
     .Default = "off",
     .Help = "leave game controllers alone",
     .Set = [](O& o, const V& v) { o.Pad = !v.Truth; }},
    // The same switch the other way round, as a truth value; --help names
    // only --no-pad. A demo carries it: whether the look stick is read.
    {.Name = "pad",
     .Key = "pad",
     .Type = T::Truth,
     .Argument = "on|off",
     .Expected = "on or off",
     .Default = "on",
     .Help = nullptr,
     .Set = [](O& o, const V& v) { o.Pad = v.Truth; },
     .Recorded = [](const O& o) { return TruthText(o.Pad); }},
    {.Name = "pad-look-speed",
     .Key = "pad-look-speed",
     .Type = T::Real,
     .Min = 10,
     .Max = 1000,
     .Argument = "DEG",
     .Expected = "degrees a second, from 10 to 1000",
     .Default = "150",
     .Help = "the controller's right stick turns at most DEG degrees a second (default 150)",
     .Set = [](O& o, const V& v) { o.PadLookSpeed = v.Real; },
     .Recorded = [](const O& o) { return ExactText(o.PadLookSpeed); }},
    {.Name = "pad-dead-zone",
     .Key = "pad-dead-zone",
     .Type = T::Real,
     .Min = 0,
     .Max = 0.9,
     .Argument = "F",
     .Expected = "a fraction of the stick's travel, from 0 to 0.9",
     .Default = "0.25",
     .Help = "the part of a stick's travel that counts as rest (default 0.25)",
     .Set = [](O& o, const V& v) { o.PadDeadZone = v.Real; }},
    {.Name = "crosshair",
     .Key = "crosshair",
     .Type = T::Choice,
     .Argument = "SHAPE",
     .Words = "dot|cross|none",
     .Expected = "dot, cross or none",
     .Default = "`dot`",
     .Help = "the aiming point: dot (default), cross or none",
     .Set = [](O& o, const V& v) { o.View.Crosshair = static_cast<TCrosshairShape>(v.Choice); },
     .Recorded =
         [](const O& o) {
           // Three orders must agree here: the row's Words, TCrosshairShape and CrosshairWords.
           // The word cross has place 1, is cast to the shape numbered 1 and is written back from
           // CrosshairWords[1].
           return Picture(o, &TViewSettings::Crosshair, CrosshairWords[static_cast<size_t>(o.View.Crosshair)]);
         }},
    {.Name = "crosshair-size",
     .Key = "crosshair-size",
     .Type = T::Whole,
     .Min = 0,
     .Max = MaxCrosshairSize,
     .Argument = "N",
     .Expected = "pixels from 1 to 64, or 0 for the shape's own size",
     .Default = "0: 2 for the dot, 16 for the cross",
     .Help = "its size in pixels, up to 64 (default 0: 2 for the dot, 16 for the cross)",
     .Set = [](O& o, const V& v) { o.View.CrosshairSize = static_cast<int32_t>(v.Whole); },
     .Recorded =
         [](const O& o) { return Picture(o, &TViewSettings::CrosshairSize, std::to_string(o.View.CrosshairSize)); }},
    {.Name = "crosshair-color",
     .Key = "crosshair-color",
     .Type = T::Colour,
     .Argument = "HEX",
     .Expected = "six hex digits RRGGBB, e.g. ffffff for white",
     .Default = "`000000` (black)",
     .Help = "its colour as RRGGBB (default 000000, black)",
     .Set = [](O& o, const V& v) { std::copy(v.Colour, v.Colour + 3, o.View.CrosshairColor); },
     .Recorded =
         [](const O& o) {
           const uint8_t* c = o.View.CrosshairColor;
           // Picture cannot serve for this field: comparing two arrays with == compares their
           // addresses, which would never be equal, so the three bytes are compared one by one.
           if (std::equal(c, c + 3, TViewSettings{}.CrosshairColor)) return std::string();
           char text[8];
           // HexColour insists on exactly six digits, hence the padding with zeros: the bytes 0,
           // 10, 5 become 000a05. With the NUL that takes seven of the eight characters.
           std::snprintf(text, sizeof text, "%02x%02x%02x", c[0], c[1], c[2]);
           return std::string(text);
         }},
    {.Name = "fov",
     .Key = "fov",
     .Type = T::Real,
     .Min = MinFieldOfView,
     .Max = MaxFieldOfView,
     .Argument = "DEG",
     .Expected = "degrees from 40 to 110",
     .Default = "60",
     .Help = "vertical field of view, 40 to 110 (default 60)",
     .Set = [](O& o, const V& v) { o.View.FieldOfView = v.Real; },
     .Recorded = [](const O& o) { return Picture(o, &TViewSettings::FieldOfView, ExactText(o.View.FieldOfView)); }},
    {.Name = "brightness",
     .Key = "brightness",
     .Type = T::Real,
     .Min = MinBrightness,
     .Max = MaxBrightness,
     .Argument = "G",
     .Expected = "a gamma from 0.25 to 4",
     .Default = "1",
     .Help = "gamma of the picture, 0.25 to 4, above 1 brighter (default 1)",
     .Set = [](O& o, const V& v) { o.View.Brightness = v.Real; },
     .Recorded = [](const O& o) { return Picture(o, &TViewSettings::Brightness, ExactText(o.View.Brightness)); }},
    {.Name = "render-scale",
     .Key = "render-scale",
     .Type = T::Real,
     .Min = MinRenderScale,
     .Max = MaxRenderScale,
     .Argument = "S",
     .Expected = "from 0.25 to 1",
     .Default = "1",
     .Help = "the 3D view drawn at S times the window's size, 0.25 to 1 (default 1)",
     .Set = [](O& o, const V& v) { o.View.RenderScale = v.Real; },
     .Recorded = [](const O& o) { return Picture(o, &TViewSettings::RenderScale, ExactText(o.View.RenderScale)); }},
    {.Name = "render-filter",
     .Key = "render-filter",
     .Type = T::Choice,
     .Argument = "MODE",
     .Words = "linear|nearest",
     .Expected = "linear or nearest",
     .Default = "`linear`",
     .Help = "how that view is scaled up: linear (default) or nearest",
     .Set = [](O& o, const V& v) { o.View.RenderScaleLinear = v.Choice == 0; },
     .Recorded =
         [](const O& o) {
           // The word must be the one Set understands: linear is place 0 in Words, so here the
           // first choice stands for true, unlike in the keys and mouse rows.
           return Picture(o, &TViewSettings::RenderScaleLinear, o.View.RenderScaleLinear ? "linear" : "nearest");
         }},
    {.Name = "hud-scale",
     .Key = "hud-scale",
     .Type = T::Real,
     .Min = MinHudScale,
     .Max = MaxHudScale,
     .Argument = "S",
     .Expected = "from 0.25 to 4",
     .Default = "1",
     .Help = "size of the health, title and corner text, 0.25 to 4 (default 1)",
     .Set = [](O& o, const V& v) { o.View.HudScale = v.Real; },
     .Recorded = [](const O& o) { return Picture(o, &TViewSettings::HudScale, ExactText(o.View.HudScale)); }},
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
           // The three demo rows write the same two fields. ParseCommandLine refuses a second one,
           // so Mode and DemoFile come from the same option, and the empty Key keeps them out of
           // the settings file.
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
           // ReadValue refuses an empty text for a Demo row, so the name stored here has at least
           // one character.
           o.DemoFile = v.Text;
         }},
    {.Name = "timedemo",
     .Key = "",
     .Type = T::Demo,
     .Argument = "FILE",
     .Help = "play a demo as fast as possible and print the speed",
     .Set =
         [](O& o, const V& v) {
           // TakeProgramOptions passes this option on together with the argument after it, and
           // refuses one that starts with two dashes: "--timedemo --vsync" is an error, not a demo
           // called --vsync.
           o.Mode = TRunMode::TimeDemo;
           o.DemoFile = v.Text;
         }},
    {.Name = "help", .Key = "", .Type = T::Answer, .Set = [](O& o, const V& v) { o.Help = v.Truth; }},
    {.Name = "version", .Key = "", .Type = T::Answer, .Set = [](O& o, const V& v) { o.Version = v.Truth; }},
});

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

// The name comes without its dashes and must match exactly, capitals included. The pointer leads
// into Rows, which is never changed once built, so callers may keep it.
const TOptionRow* OptionNamed(const std::string& name) {
  for (const TOptionRow& row : Rows)
    if (name == row.Name) return &row;
  // ParseCommandLine reports null as an unknown option, while TakeProgramOptions just leaves the
  // argument for it to judge.
  return nullptr;
}

// Rows with an empty Key are passed over, so "record = x" in a settings file finds nothing
// although --record exists, and an empty key matches no row.
const TOptionRow* OptionWithKey(const std::string& key) {
  for (const TOptionRow& row : Rows)
    if (*row.Key && key == row.Key) return &row;
  // ReadSettingsText turns null into an error that names the file and line. A demo's settings go
  // through the same lookup, so they cannot choose a run mode or a demo file either.
  return nullptr;
}
