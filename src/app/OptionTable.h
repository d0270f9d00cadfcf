// The option table: one row per option of the game, from which the command
// line parser, the settings-file reader, --help, the options a demo carries
// and the test of README's options table are all made. To add an option, add
// a row in OptionTable.cpp (and a field to TGameOptions for it to set).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GameOptions.h"

// How an option's value is written, and where the option may be given.
enum class TOptionType {
  Flag,   // alone on the command line (--vsync); a truth value in the file
  Truth,  // a truth value: true/false, yes/no, on/off, 1/0
  Whole,  // a whole number from Min to Max
  Real,   // a decimal number from Min to Max
  Size,   // WxH: W from Min to Max, H from MinHeight to Max
  Choice, // one of the words of Argument ("warp|relative"); its place is the value
  Colour, // six hex digits RRGGBB (no '#': it starts a comment in the settings file)
  Text,   // any text but an empty one
  Keys,   // the keys of an action (platform/KeyBindings.h): names or scancode:N
  Demo,   // FILE, on the command line only: what the run does with a demo (one at most)
  Answer, // alone, on the command line only: the program answers instead of playing,
          // before the settings file is read (--help, --version)
  Switch, // alone, on the command line only, taken before the settings file is read,
          // never later (--force)
};

// A value as its row's type reads it, for the row's Set.
struct TOptionValue {
  bool Truth = false;
  int64_t Whole = 0;
  double Real = 0;
  int32_t Width = 0, Height = 0;
  size_t Choice = 0;
  uint8_t Colour[3] = {0, 0, 0};
  std::string Text;
  std::vector<int> Keys;
};

struct TOptionRow {
  const char* Name; // on the command line: --Name
  const char* Key;  // in the settings file: "Key = value"; "" for the command line only
  TOptionType Type;
  double Min = 0, Max = 0, MinHeight = 0; // the range of a Whole, Real or Size
  const char* Argument = "";              // after the name in --help ("N", "WxH"); a Choice's words
  const char* Words = nullptr;            // a Choice's words when Argument only names them ("SHAPE")
  const char* Expected = "";              // in "bad value 'x' for window (Expected)"
  const char* Default = "";               // as README's options table shows it
  // The --help line. Rows with an empty one share a line ("--help, --version");
  // a row without one (nullptr) is not in --help.
  const char* Help = "";
  void (*Set)(TGameOptions&, const TOptionValue&) = nullptr;
  // The value as a settings line has it, for the options a demo carries (so
  // that it plays as it was recorded); nullptr for the options it leaves to
  // the player. The picture's rows give an empty text for their default,
  // which the demo then leaves out (ReadDemoSettings restores it), so that a
  // demo recorded without them carries the bytes it always did.
  std::string (*Recorded)(const TGameOptions&) = nullptr;
};

// The rows in the order --help and README list them.
const std::vector<TOptionRow>& OptionTable();
// The row of the option --name, or of the settings key; nullptr for none.
const TOptionRow* OptionNamed(const std::string& name);
const TOptionRow* OptionWithKey(const std::string& key);

// What --help prints after the rows.
extern const char* const OptionsUsageEnd;
