// The player's options: the settings file's errors name the file and line
// and quote it printably, the command line's name the option, the command
// line wins over the file, a later error blames the place a value came from,
// and nothing given means the game as it always was. The option table itself:
// --help lays it out in one column, README's options table lists every row.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/OptionTable.h"
#include "platform/ExePath.h"
#include "platform/UserFolders.h"
#include "support/MarkdownTable.h"
#include "support/TempDir.h"
#include "world/Writers.h"

namespace {

using namespace std::string_view_literals;

// Both parsers run but get nothing to assign: the text holds a comment, an empty line and a line
// of spaces, and the argument list holds just the program name. The values checked are therefore
// TGameOptions's own initial ones, and a changed default has to be changed here too.
TEST(Options, NothingGivenIsTheGameAsItWas) {
  TGameOptions o;
  ReadSettingsText("# only a comment\n\n   \n", "vresk.cfg", o);
  ParseCommandLine({"vresk"}, o);
  EXPECT_FALSE(o.Windowed);
  EXPECT_EQ(o.Display, 0);
  EXPECT_EQ(o.Sensitivity, 8);
  EXPECT_FALSE(o.InvertMouse);
  EXPECT_FALSE(o.RelativeMouse);
  EXPECT_FALSE(o.VSync);
  EXPECT_EQ(o.MaxFps, 0);
  EXPECT_FALSE(o.ShowFps);
  EXPECT_TRUE(o.DataDir.empty());
  EXPECT_TRUE(o.Sound);
  EXPECT_EQ(o.Volume, 100);
  EXPECT_TRUE(o.Pad);
  EXPECT_EQ(o.PadLookSpeed, 150);
  EXPECT_EQ(o.PadDeadZone, 0.25);
  EXPECT_EQ(o.Mode, TRunMode::Play);
  // The picture: the 2 x 2 black point, 60 degrees, no curve, no scaling.
  EXPECT_EQ(o.View.Crosshair, TCrosshairShape::Dot);
  EXPECT_EQ(o.View.CrosshairSize, 0);
  // The three channels are or-ed together, which gives 0 only when each of them is 0, so one check
  // covers pure black.
  EXPECT_EQ(o.View.CrosshairColor[0] | o.View.CrosshairColor[1] | o.View.CrosshairColor[2], 0);
  EXPECT_EQ(o.View.FieldOfView, 60);
  EXPECT_EQ(o.View.Brightness, 1);
  EXPECT_EQ(o.View.RenderScale, 1);
  EXPECT_EQ(o.View.HudScale, 1);
}

// The same options object goes through the file reader and then the command line parser. The
// crosshair size is set by the file and not repeated on the command line, so it shows that a later
// source replaces just what it names.
TEST(Options, PictureOptionsFromTheFileAndTheCommandLine) {
  TGameOptions o;
  ReadSettingsText("crosshair = cross\ncrosshair-size = 24\ncrosshair-color = FF8000\nfov = 90\n"
                   "brightness = 1.6\nrender-scale = 0.5\nrender-filter = nearest\nhud-scale = 0.5\n",
                   "vresk.cfg", o);
  EXPECT_EQ(o.View.Crosshair, TCrosshairShape::Cross);
  EXPECT_EQ(o.View.CrosshairSize, 24);
  // FF8000 is split into pairs of hex digits: FF is 255, 80 is 128 and 00 is 0. The command line
  // below gives its colour in lower case, so both cases of the digits have to be read.
  EXPECT_EQ(o.View.CrosshairColor[0], 255);
  EXPECT_EQ(o.View.CrosshairColor[1], 128);
  EXPECT_EQ(o.View.CrosshairColor[2], 0);
  EXPECT_EQ(o.View.FieldOfView, 90);
  // This is an exact comparison with the literal 1.6, not a near one, so the text has to be
  // converted to the same floating-point value the compiler uses.
  EXPECT_EQ(o.View.Brightness, 1.6);
  EXPECT_EQ(o.View.RenderScale, 0.5);
  EXPECT_FALSE(o.View.RenderScaleLinear);
  EXPECT_EQ(o.View.HudScale, 0.5);
  // A value may follow as the next argument or after an equals sign, and both forms are mixed
  // here. Several values sit on the very end of their accepted range, such as 110 for fov and 0.25
  // for brightness, so the ends count as inside.
  ParseCommandLine({"vresk", "--crosshair", "none", "--fov=110", "--render-scale", "1", "--render-filter", "linear",
                    "--brightness", "0.25", "--hud-scale", "4", "--crosshair-color", "00ff00"},
                   o);
  EXPECT_EQ(o.View.Crosshair, TCrosshairShape::None);
  EXPECT_EQ(o.View.FieldOfView, 110);
  EXPECT_EQ(o.View.RenderScale, 1);
  EXPECT_TRUE(o.View.RenderScaleLinear);
  EXPECT_EQ(o.View.Brightness, 0.25);
  EXPECT_EQ(o.View.HudScale, 4);
  EXPECT_EQ(o.View.CrosshairColor[1], 255);
  EXPECT_EQ(o.View.CrosshairSize, 24);
}

TEST(Options, SettingsFileValuesAndTheCommandLineWins) {
  TGameOptions o;
  // The lines vary on purpose: spaces around the equals sign are optional, a comment after a value
  // is cut off together with the blanks before it, and yes, on and true all switch a setting on.
  ReadSettingsText(
      "window = 1024x768   # a comment\nsensitivity=4.5\ninvert-mouse = yes\nmouse = relative\n"
      "vsync = on\nmax-fps = 120\nshow-fps = true\ndisplay = 1\ndata = /srv/vresk\nsound = off\nvolume = 35\n",
      "vresk.cfg", o);
  EXPECT_TRUE(o.Windowed);
  EXPECT_EQ(o.WindowWidth, 1024);
  EXPECT_EQ(o.WindowHeight, 768);
  EXPECT_EQ(o.Sensitivity, 4.5);
  EXPECT_TRUE(o.InvertMouse && o.RelativeMouse && o.VSync && o.ShowFps);
  EXPECT_EQ(o.MaxFps, 120);
  EXPECT_EQ(o.Display, 1);
  EXPECT_EQ(o.DataDir, "/srv/vresk");
  EXPECT_FALSE(o.Sound);
  EXPECT_EQ(o.Volume, 35);

  // Precedence comes purely from the order of the calls: whatever is parsed last into the object
  // stands. Here --max-fps 0 has to replace the file's 120, so a zero given by the player must
  // count as a value and not as nothing given.
  ParseCommandLine({"vresk", "--fullscreen", "--sensitivity", "2", "--mouse=warp", "--max-fps", "0",
                    "--record", "my.demo"},
                   o);
  EXPECT_FALSE(o.Windowed);
  EXPECT_EQ(o.WindowWidth, 1024) << "the window size stays for Alt+Enter";
  EXPECT_EQ(o.Sensitivity, 2);
  EXPECT_FALSE(o.RelativeMouse);
  EXPECT_EQ(o.MaxFps, 0);
  EXPECT_EQ(o.Mode, TRunMode::Record);
  EXPECT_EQ(o.DemoFile, "my.demo");

  // Each further call works on what the earlier ones left. The file's sound = off is undone by
  // --sound=on, and a volume of 0 does not switch the sound off.
  ParseCommandLine({"vresk", "--sound=on", "--volume", "0"}, o);
  EXPECT_TRUE(o.Sound);
  EXPECT_EQ(o.Volume, 0);
  ParseCommandLine({"vresk", "--no-pad", "--pad-look-speed", "90", "--pad-dead-zone=0.4"}, o);
  EXPECT_FALSE(o.Pad);
  EXPECT_EQ(o.PadLookSpeed, 90);
  EXPECT_EQ(o.PadDeadZone, 0.4);
  ParseCommandLine({"vresk", "--pad", "on"}, o);
  EXPECT_TRUE(o.Pad);
  // Switching the sound off and setting the volume are independent: the volume is still stored as
  // 100 while the sound is off.
  ParseCommandLine({"vresk", "--no-sound", "--volume=100"}, o);
  EXPECT_FALSE(o.Sound);
  EXPECT_EQ(o.Volume, 100);
}

// Each text must be refused with a message that contains the given piece. Entries that leave out
// the file and line check just the wording. Text is a string_view because two cases hold a NUL
// byte, where a plain C string would end early and hide the rest of the line from the reader.
TEST(Options, SettingsFileErrorsNameTheFileTheLineAndTheFault) {
  struct {
    std::string_view Text;
    const char* Error;
  } cases[] = {
      {"speed = 3\n", "vresk.cfg:1: unknown key 'speed'"},
      {"\n# fine\nwindow 800x600\n", "vresk.cfg:3: expected 'key = value', found 'window 800x600'"},
      {"= 3\n", "vresk.cfg:1: a setting without a key"},
      {"window = 800\n", "vresk.cfg:1: bad value '800' for window"},
      {"window = 100x100\n", "vresk.cfg:1: bad value '100x100' for window"},
      {"window = 800x600x2\n", "bad value '800x600x2' for window"},
      {"sensitivity = fast\n", "vresk.cfg:1: bad value 'fast' for sensitivity"},
      {"sensitivity = 0\n", "bad value '0' for sensitivity"},
      {"sensitivity = nan\n", "bad value 'nan' for sensitivity"},
      {"sensitivity = 8x\n", "bad value '8x' for sensitivity"},
      {"invert-mouse = maybe\n", "bad value 'maybe' for invert-mouse (true or false)"},
      {"mouse = raw\n", "bad value 'raw' for mouse (warp or relative)"},
      {"max-fps = -1\n", "bad value '-1' for max-fps"},
      {"max-fps = 99999999999999\n", "bad value '99999999999999' for max-fps"},
      {"sound = quiet\n", "vresk.cfg:1: bad value 'quiet' for sound (on or off)"},
      {"\nvolume = 7.5\n", "vresk.cfg:2: bad value '7.5' for volume"},
      {"pad = maybe\n", "bad value 'maybe' for pad (on or off)"},
      {"pad-look-speed = 5\n", "bad value '5' for pad-look-speed (degrees a second, from 10 to 1000)"},
      {"pad-dead-zone = 0.95\n",
       "bad value '0.95' for pad-dead-zone (a fraction of the stick's travel, from 0 to 0.9)"},
      {"volume = 101\n", "bad value '101' for volume (a whole number from 0 to 100)"},
      {"display = one\n", "bad value 'one' for display"},
      {"data =\n", "bad value '' for data"},
      {"record = a.demo\n", "unknown key 'record'"},
      {"fov = 39.9\n", "bad value '39.9' for fov (degrees from 40 to 110)"},
      {"fov = 111\n", "bad value '111' for fov"},
      {"fov = wide\n", "bad value 'wide' for fov"},
      {"brightness = 0\n", "bad value '0' for brightness (a gamma from 0.25 to 4)"},
      {"brightness = inf\n", "bad value 'inf' for brightness"},
      {"render-scale = 0.2\n", "bad value '0.2' for render-scale (from 0.25 to 1)"},
      {"render-scale = 2\n", "bad value '2' for render-scale"},
      {"render-filter = cubic\n", "bad value 'cubic' for render-filter (linear or nearest)"},
      {"hud-scale = 0.1\n", "bad value '0.1' for hud-scale"},
      {"crosshair = circle\n", "bad value 'circle' for crosshair (dot, cross or none)"},
      {"crosshair-size = 65\n", "bad value '65' for crosshair-size"},
      {"crosshair-size = -2\n", "bad value '-2' for crosshair-size"},
      {"crosshair-color = fffff\n", "bad value 'fffff' for crosshair-color (six hex digits RRGGBB"},
      {"crosshair-color = 0xffff\n", "bad value '0xffff' for crosshair-color"},
      {"crosshair-color = ggg000\n", "bad value 'ggg000' for crosshair-color"},
      // '#' starts a comment: nothing is left of the value.
      {"crosshair-color = #ffffff\n", "bad value '' for crosshair-color"},
      // Quotes never carry control bytes or broken UTF-8 to the terminal.
      {"fps\x1b[2J\a = 1\n", "vresk.cfg:1: unknown key 'fps\\x1b[2J\\x07'"},
      {"window = 8\xff\xfe"
       "0x600\n",
       "bad value '8\\xff\\xfe0x600' for window"},
      {"\x1b]0;title\x07\n", "found '\\x1b]0;title\\x07'"},
      // A NUL would cut the value where it is used as a C string.
      {"sensitivity = 8\0junk\n"sv, "vresk.cfg:1: a NUL byte in 'sensitivity = 8\\x00junk'"},
      {"data = /srv\0/elsewhere\n"sv, "vresk.cfg:1: a NUL byte"},
      // Only a mark at the very start is skipped.
      {"# fine\n\xEF\xBB\xBFwindow = 800x600\n", "vresk.cfg:2: unknown key '\xEF\xBB\xBFwindow'"},
  };
  for (const auto& c : cases) {
    // A new object for each case keeps a value or an origin stored by one text from affecting the
    // next.
    TGameOptions o;
    try {
      // The string is built from the view with its full length, so the bytes after an embedded NUL
      // reach the reader. The failure on the next line is reached only if nothing was thrown.
      ReadSettingsText(std::string(c.Text), "vresk.cfg", o);
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const TOptionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line: " << e.what();
    }
  }
}

// The three bytes EF BB BF before the first key must be dropped, or the key would not be
// recognised as window. The lines end in CR LF, and the exact comparison of the data folder shows
// that the CR is not kept as part of the value.
TEST(Options, AByteOrderMarkAtTheStartIsSkippedAndUtf8IsQuotedAsItIs) {
  TGameOptions o;
  ReadSettingsText("\xEF\xBB\xBFwindow = 800x600\r\ndata = /home/j\xC3\xB6rg/vresk\r\n", "vresk.cfg", o);
  EXPECT_TRUE(o.Windowed);
  EXPECT_EQ(o.WindowWidth, 800);
  EXPECT_EQ(o.DataDir, "/home/j\xC3\xB6rg/vresk");
  try {
    ReadSettingsText("\xEF\xBB\xBFmouse = r\xC3\xA4w\n", "vresk.cfg", o);
    ADD_FAILURE() << "accepted";
  } catch (const TOptionError& e) {
    EXPECT_NE(std::string(e.what()).find("vresk.cfg:1: bad value 'r\xC3\xA4w' for mouse"), std::string::npos)
        << e.what();
  }
}

// The options remember for each key where its value was last set, and OptionSource puts that place
// in front of the value it is given. It serves errors found only later, for example when a data
// folder that was read without complaint turns out to be unusable.
TEST(Options, ALaterErrorBlamesThePlaceTheValueCameFrom) {
  TGameOptions o;
  ReadSettingsText("\ndisplay = 3\ndata = /nowhere/we\\ird\n", "/home/p/.config/vresk/vresk.cfg", o);
  EXPECT_EQ(OptionSource(o, "data", o.DataDir), "/home/p/.config/vresk/vresk.cfg:3: data = /nowhere/we\\ird");
  EXPECT_EQ(OptionSource(o, "display", "3"), "/home/p/.config/vresk/vresk.cfg:2: display = 3");
  ParseCommandLine({"vresk", "--data=/else\x1b[where"}, o);
  // Once the command line has set data, the option is named in place of the file, with a space
  // even though it was given with an equals sign, and the escape byte is spelt out. The origin of
  // display is untouched, as the next check shows.
  EXPECT_EQ(OptionSource(o, "data", o.DataDir), "--data /else\\x1b[where");
  EXPECT_EQ(OptionSource(o, "display", "3"), "/home/p/.config/vresk/vresk.cfg:2: display = 3");
  ParseCommandLine({"vresk", "--display", "2"}, o);
  EXPECT_EQ(OptionSource(o, "display", "2"), "--display 2");
}

TEST(Options, TheSettingsFileIsRefusedBySizeBeforeItIsRead) {
  TTempDir dir;
  const std::string path = dir.File("vresk.cfg");
  // A sparse gigabyte: reading it first would take seconds and a gigabyte of memory.
  WriteBytes(path, {'#'});
  // Extending the one-byte file to 1 << 30 bytes, which is 1,073,741,824, makes it far larger than
  // the limit without writing that much data.
  std::filesystem::resize_file(path, uint64_t(1) << 30);
  TGameOptions o;
  try {
    ReadSettingsFile(path, o);
    ADD_FAILURE() << "accepted";
  } catch (const TOptionError& e) {
    EXPECT_EQ(std::string(e.what()), path + ": not a settings file (over 1 MB)");
  }
  // Up to 1 MB is read: a comment that fills it, then a setting.
  std::string text = "#" + std::string((1 << 20) - 20, '-') + "\nwindow = 1024x768\n";
  // The 20 taken off the dashes is the length of everything else: 1 for the '#', 1 for the line
  // end after the comment, 17 for the setting and 1 for the last line end. The text is then
  // exactly 1,048,576 bytes, the largest size accepted.
  ASSERT_EQ(text.size(), 1u << 20);
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  ReadSettingsFile(path, o);
  EXPECT_EQ(o.WindowWidth, 1024);
  EXPECT_EQ(o.Origin["window"], path + ":2");
  // One more line end makes 1,048,577 bytes. An empty line is valid in itself, so the refusal can
  // only come from the size.
  text += "\n";
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_THROW(ReadSettingsFile(path, o), TOptionError);
}

// Here a value that begins with a dash, like -3, is still taken as the option's value and then
// refused for its range, not reported as missing. An option that takes no value is quoted together
// with what was attached to it.
TEST(Options, CommandLineErrorsNameTheOption) {
  struct {
    std::vector<std::string> Args;
    const char* Error;
  } cases[] = {
      {{"vresk", "--speed", "3"}, "unknown option '--speed'"},
      {{"vresk", "-w"}, "unexpected argument '-w'"},
      {{"vresk", "level2"}, "unexpected argument 'level2'"},
      {{"vresk", "--window"}, "--window needs a value"},
      {{"vresk", "--window", "big"}, "--window: bad value 'big' for window"},
      {{"vresk", "--vsync=1"}, "--vsync=1: takes no value"},
      {{"vresk", "--record", "a", "--timedemo", "b"}, "only one of --record, --playdemo, --timedemo"},
      {{"vresk", "--playdemo="}, "--playdemo needs a file"},
      {{"vresk", "--sensitivity", "-3"}, "--sensitivity: bad value '-3'"},
      {{"vresk", "--volume", "-1"}, "--volume: bad value '-1' for volume"},
      {{"vresk", "--volume"}, "--volume needs a value"},
      {{"vresk", "--no-sound=yes"}, "--no-sound=yes: takes no value"},
      {{"vresk", "--help=x"}, "--help=x: takes no value"},
      // --force is taken before the settings file, alone; spelt otherwise it is no option.
      {{"vresk", "--force=yes"}, "unknown option '--force' (see --help)"},
  };
  for (const auto& c : cases) {
    // A fresh object matters here: a run mode stored by one case, such as the one with --record,
    // could otherwise make a later demo option fail for the wrong reason.
    TGameOptions o;
    try {
      ParseCommandLine(c.Args, o);
      ADD_FAILURE() << "accepted: " << c.Args.back();
    } catch (const TOptionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
    }
  }
}

TEST(Options, TheSettingsFileComesFromXdgConfigHomeElseHome) {
#ifdef _WIN32
  // On Windows: the roaming application data, by its UTF-16 name.
  ::_wputenv_s(L"APPDATA", L"C:\\Users\\J\u00f6rg\\AppData\\Roaming");
  EXPECT_EQ(SettingsFilePath(), "C:\\Users\\J\xC3\xB6rg\\AppData\\Roaming\\vresk\\vresk.cfg");
  // The screenshots' default folder beside it, in UTF-8 as well.
  EXPECT_EQ(SettingsFolder(), "C:\\Users\\J\xC3\xB6rg\\AppData\\Roaming\\vresk");
  ::_wputenv_s(L"XDG_PICTURES_DIR", L"/m\u00f6p");
  EXPECT_EQ(EnvironmentText("XDG_PICTURES_DIR"), "/m\xC3\xB6p");
  ::_wputenv_s(L"XDG_PICTURES_DIR", L"");
  // Without the variable: the roaming application data known folder.
  ::_wputenv_s(L"APPDATA", L"");
  const std::string known = SettingsFilePath();
  EXPECT_GT(known.size(), std::string("C:\\vresk\\vresk.cfg").size()) << known;
  // The suffix compared is 16 characters long: a separator, the 5 of the folder, another separator
  // and the 9 of the file name. What comes before it depends on the machine and is not checked.
  EXPECT_EQ(known.substr(known.size() - 16), "\\vresk\\vresk.cfg") << known;
#else
  ::setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  ::setenv("HOME", "/home/p", 1);
  EXPECT_EQ(SettingsFilePath(), "/x/conf/vresk/vresk.cfg");
  ::setenv("XDG_CONFIG_HOME", "relative/conf", 1);
  EXPECT_EQ(SettingsFilePath(), "/home/p/.config/vresk/vresk.cfg") << "a relative XDG_CONFIG_HOME is ignored";
  ::setenv("XDG_CONFIG_HOME", "", 1);
  // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to .config under HOME, just
  // as it does for a relative one.
  EXPECT_EQ(SettingsFilePath(), "/home/p/.config/vresk/vresk.cfg");
  EXPECT_EQ(SettingsFolder(), "/home/p/.config/vresk");
#endif
  // A missing file is no error.
  TGameOptions o;
  EXPECT_NO_THROW(ReadSettingsFile("/nonexistent/vresk/vresk.cfg", o));
  // The root exists but cannot be read as a file. This has to be an error, unlike the missing file
  // above, which leaves the options as they are.
  EXPECT_THROW(ReadSettingsFile("/", o), TOptionError) << "a directory is not a settings file";
}

// The text written for a demo is read back by the same reader as the settings file, so it must use
// keys and values that reader accepts. The values chosen differ from the defaults, since a default
// that was never written would read back correctly anyway.
TEST(Options, DemoSettingsReadBackToTheSameOptions) {
  TGameOptions o;
  o.Windowed = true;
  o.WindowWidth = 800;
  o.WindowHeight = 600;
  // The sum is stored as 0.30000000000000004. Written with a few digits it would come back as 0.3,
  // a different double, and the exact comparison below would fail.
  o.Sensitivity = 0.1 + 0.2; // not a short decimal: must come back exactly
  o.InvertMouse = true;
  o.RelativeMouse = true;
  o.Pad = false;
  o.PadLookSpeed = 0.1 + 100;
  // The demo header's bytes: the same options give the same text. The mouse
  // mode and the controller's look shape play; the dead zone is applied
  // before the readings a demo records. The picture's settings at their
  // defaults add nothing to it.
  EXPECT_EQ(DemoSettingsText(TGameOptions()), "window = 1280x720\nfullscreen = true\nsensitivity = 8\ninvert-mouse = "
                                              "false\nmouse = warp\npad = true\npad-look-speed = 150\n");
  o.View.Crosshair = TCrosshairShape::Cross;
  o.View.CrosshairSize = 9;
  // Red is 0A, green stays 00 and blue is F0. The reader wants exactly six hex digits, so the
  // leading zeros have to be written.
  o.View.CrosshairColor[0] = 0x0a;
  o.View.CrosshairColor[2] = 0xf0;
  // The picture values must also stay within the reader's ranges, or reading back would throw:
  // about 89.3 lies in 40 to 110, 1.33 in 0.25 to 4, and 0.75 in 0.25 to 1.
  o.View.FieldOfView = 0.1 + 89.2;
  o.View.Brightness = 1.0 / 3 + 1;
  o.View.RenderScale = 0.7 + 0.05;
  o.View.RenderScaleLinear = false;
  o.View.HudScale = 0.1 * 3;
  TGameOptions back;
  ReadSettingsText(DemoSettingsText(o), "demo", back);
  EXPECT_TRUE(back.Windowed);
  EXPECT_EQ(back.WindowWidth, 800);
  EXPECT_EQ(back.WindowHeight, 600);
  EXPECT_EQ(back.Sensitivity, o.Sensitivity);
  EXPECT_TRUE(back.InvertMouse);
  EXPECT_TRUE(back.RelativeMouse);
  EXPECT_FALSE(back.Pad);
  EXPECT_EQ(back.PadLookSpeed, o.PadLookSpeed);
  EXPECT_EQ(back.View.Crosshair, TCrosshairShape::Cross);
  EXPECT_EQ(back.View.CrosshairSize, 9);
  EXPECT_EQ(back.View.CrosshairColor[0], 0x0a);
  EXPECT_EQ(back.View.CrosshairColor[1], 0);
  EXPECT_EQ(back.View.CrosshairColor[2], 0xf0);
  EXPECT_EQ(back.View.FieldOfView, o.View.FieldOfView);
  EXPECT_EQ(back.View.Brightness, o.View.Brightness);
  EXPECT_EQ(back.View.RenderScale, o.View.RenderScale);
  EXPECT_FALSE(back.View.RenderScaleLinear);
  EXPECT_EQ(back.View.HudScale, o.View.HudScale);
}

TEST(Options, ADemoShowsThePictureItWasRecordedWith) {
  // The player's own choices give way to the demo's.
  TGameOptions player;
  player.View.FieldOfView = 100;
  player.View.RenderScale = 0.5;
  player.View.Brightness = 2;
  TGameOptions recorded;
  recorded.View.FieldOfView = 75;
  TGameOptions o = player;
  ReadDemoSettings(DemoSettingsText(recorded), "new.demo", o);
  EXPECT_EQ(o.View.FieldOfView, 75);
  // The recorded text names fov but not render-scale, because a default adds nothing to it. The
  // player's 0.5 can only become 1 if ReadDemoSettings puts the picture back to its defaults
  // before it applies the text.
  EXPECT_EQ(o.View.RenderScale, 1);
  EXPECT_EQ(o.View.Brightness, 1);
  // A demo from before the picture options was recorded with the defaults.
  o = player;
  ReadDemoSettings("window = 1280x720\nfullscreen = true\nsensitivity = 8\ninvert-mouse = false\n", "old.demo", o);
  EXPECT_EQ(o.View.FieldOfView, 60);
  EXPECT_EQ(o.View.RenderScale, 1);
  EXPECT_EQ(o.View.Brightness, 1);
}

// TakeProgramOptions takes out the options it handles itself and returns the other arguments in
// order, the program name first, for ParseCommandLine. It does not judge those others: --bogus is
// passed on, not refused.
TEST(Options, ProgramOptionsAreTakenBeforeTheSettingsFile) {
  struct {
    std::vector<std::string> Args;
    std::vector<std::string> Rest; // passed on to ParseCommandLine
    bool Help, Version, Force;
    const char* Error;
  } cases[] = {
      {{"vresk", "--window", "800x600"}, {"vresk", "--window", "800x600"}, false, false, false, ""},
      {{"vresk", "--force", "--record", "a.demo"}, {"vresk", "--record", "a.demo"}, false, false, true, ""},
      // The first answer ends the scan: what follows is never read.
      {{"vresk", "--bogus", "--version", "--help"}, {"vresk", "--bogus"}, false, true, false, ""},
      {{"vresk", "--help", "--record", "--x"}, {"vresk"}, true, false, false, ""},
      // Only the exact spelling: the rest is for ParseCommandLine to refuse.
      {{"vresk", "--help=1", "--force=1"}, {"vresk", "--help=1", "--force=1"}, false, false, false, ""},
      // A demo's file name is passed on unread, whatever it looks like.
      {{"vresk", "--playdemo", "help", "--timedemo"},
       {"vresk", "--playdemo", "help", "--timedemo"},
       false,
       false,
       false,
       ""},
      {{"vresk", "--playdemo", "--version"},
       {},
       false,
       false,
       false,
       "--playdemo needs a file name, not the option --version"},
      {{"vresk", "--record", "--force"}, {}, false, false, false, "--record needs a file name, not the option --force"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.back());
    TGameOptions program;
    try {
      EXPECT_EQ(TakeProgramOptions(c.Args, program), c.Rest);
      // Reaching this line means nothing was thrown, so a case that expects an error fails here.
      // The other way round, an unexpected error fails in the handler, where its text is compared
      // with the empty string.
      EXPECT_STREQ(c.Error, "");
    } catch (const TOptionError& e) {
      EXPECT_EQ(std::string(e.what()), c.Error);
      continue;
    }
    EXPECT_EQ(program.Help, c.Help);
    EXPECT_EQ(program.Version, c.Version);
    EXPECT_EQ(program.Force, c.Force);
  }
}

TEST(OptionTable, NamesAndKeysAreUniqueAndEverySettingSaysWhatItExpects) {
  std::set<std::string> names, keys;
  for (const TOptionRow& row : OptionTable()) {
    SCOPED_TRACE(row.Name);
    EXPECT_TRUE(names.insert(row.Name).second) << "a second --" << row.Name;
    EXPECT_NE(row.Set, nullptr);
    // Rows of these three types can be given on the command line alone. That is why a line such as
    // record = a.demo in a settings file is an unknown key.
    const bool commandLineOnly = row.Type == TOptionType::Demo || row.Type == TOptionType::Answer ||
                                 row.Type == TOptionType::Switch;
    if (commandLineOnly) {
      EXPECT_STREQ(row.Key, "") << "not a setting";
      EXPECT_EQ(row.Recorded, nullptr);
    } else {
      // Only the keys of real settings go into the set. The command line rows share the empty key,
      // which would otherwise be counted as a duplicate.
      EXPECT_TRUE(keys.insert(row.Key).second) << "a second key " << row.Key;
      EXPECT_STRNE(row.Expected, "") << "a bad value's message would end in '()'";
    }
    if (row.Type == TOptionType::Choice) {
      // The choices are separated by '|' and come from Words if the row has it, else from
      // Argument, as in warp|relative.
      EXPECT_NE(std::string(row.Words ? row.Words : row.Argument).find('|'), std::string::npos) << "a choice of one";
    }
  }
}

TEST(OptionTable, HelpListsEveryOptionWithItsTextInOneColumn) {
  const std::string usage = OptionsUsage();
  ASSERT_EQ(usage.rfind("usage: vresk [OPTION]...\n", 0), 0u) << usage;
  // The usage must be at least as long as its closing text, or the subtraction in the next check
  // would wrap round to a huge position.
  ASSERT_GE(usage.size(), std::string(OptionsUsageEnd).size());
  EXPECT_EQ(usage.substr(usage.size() - std::string(OptionsUsageEnd).size()), OptionsUsageEnd);
  for (const TOptionRow& row : OptionTable()) {
    // A null Help means that the row is not looked for in the usage at all. An empty one, handled
    // below, means the option is listed but has no text beside it.
    if (!row.Help) continue;
    SCOPED_TRACE(row.Name);
    const std::string synopsis = "--" + std::string(row.Name) + (*row.Argument ? " " + std::string(row.Argument) : "");
    const size_t at = usage.find("\n  " + synopsis);
    if (!*row.Help) {
      // On a line of its own or after another option without a text.
      EXPECT_TRUE(at != std::string::npos || usage.find(", " + synopsis) != std::string::npos) << usage;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << usage;
    const std::string line = usage.substr(at + 1, usage.find('\n', at + 1) - at - 1);
    // A longer synopsis would push its text out of the column.
    EXPECT_LE(synopsis.size(), 21u) << line;
    // The text starts 24 characters into the line: 2 blanks, the synopsis, then padding up to 22.
    // "--mouse warp|relative" is 21 characters long and gets a single blank. The minimum keeps the
    // padding at one blank for a longer synopsis, where the unsigned subtraction would otherwise
    // wrap round.
    EXPECT_EQ(line, "  " + synopsis + std::string(22 - std::min<size_t>(synopsis.size(), 21), ' ') + row.Help);
  }
  // The tightest line and the shared one, as they have always printed.
  EXPECT_NE(usage.find("\n  --mouse warp|relative re-centre the cursor (default) or turn by every pixel of relative "
                       "motion\n"),
            std::string::npos);
  EXPECT_NE(usage.find("\n  --help, --version\n"), std::string::npos);
  // The keys as well: every action of the binding table with its default
  // keys, and those that cannot be bound.
  for (const char* key :
       {"\n  forward        W          walk forward\n", "\n  pause          P Pause    pause", "\n  quick-save     F5 ",
        "\n  fire           mouse1 ", "Alt+Enter", "Escape quits", "Start pauses"})
    EXPECT_NE(usage.find(key), std::string::npos) << key;
  for (const TActionInfo& action : Actions())
    EXPECT_NE(usage.find("\n  " + std::string(action.Name) + " "), std::string::npos) << action.Name;
}

TEST(OptionTable, TheReadmeOptionsTableListsEveryRowInOrderWithItsKeyAndDefault) {
  const auto readme = MarkdownTable(VRESK_SOURCE_DIR "/README.md", "| Option | Settings key | Default | Effect |");
  ASSERT_FALSE(readme.empty()) << "no options table in README.md";
  // The README row whose first cell names --name, as "`--name`" or "`--name ARG`".
  auto rowOf = [&](const std::string& name) {
    for (size_t i = 0; i < readme.size(); ++i) {
      const std::string& cell = readme[i].empty() ? std::string() : readme[i][0];
      // The closing backtick or blank after the name is part of the search, so looking for --pad
      // does not stop at the row of --pad-look-speed.
      if (cell.find("`--" + name + "`") != std::string::npos || cell.find("`--" + name + " ") != std::string::npos)
        return i;
    }
    // The row count serves as "not found", as it is one past the last valid index. The caller
    // tests for it before it uses the index.
    return readme.size();
  };
  std::set<size_t> named;
  size_t previous = 0;
  for (const TOptionRow& row : OptionTable()) {
    SCOPED_TRACE(row.Name);
    const size_t i = rowOf(row.Name);
    // Four cells are required because the checks below read the key and the default by position.
    if (i == readme.size() || readme[i].size() != 4) {
      ADD_FAILURE() << "README.md's options table has no row of four cells for --" << row.Name;
      continue;
    }
    // Equal is allowed, so that two neighbouring options can share one README row.
    EXPECT_GE(i, previous) << "README lists the options in the table's order";
    previous = i;
    named.insert(i);
    if (*row.Key)
      EXPECT_EQ(readme[i][1].rfind("`" + std::string(row.Key) + " = ", 0), 0u) << readme[i][1];
    else
      EXPECT_EQ(readme[i][1], "") << "not a setting";
    EXPECT_EQ(readme[i][2], row.Default);
  }
  // The set holds each matched row once, even if several options share it. Its size equals the row
  // count only if each README row was matched by some option, which catches a row left behind
  // after its option was removed.
  EXPECT_EQ(named.size(), readme.size()) << "a README row that names no option of the table";
}

} // namespace
