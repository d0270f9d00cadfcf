// Options from the settings file and the command line, read by the rows of
// the option table: each row's type says how its value is read and where the
// option may be given, its Set what it changes.
#include "app/Options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/OptionTable.h"
#include "platform/Forms.h"
#include "platform/PrintableText.h"
#include "world/DataError.h"
#include "world/FileRead.h"

// From project(... VERSION) in the top CMakeLists.txt.
const char* const GameVersion = VRESK_VERSION;

namespace {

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

bool WindowSize(const std::string& text, const TOptionRow& row, int32_t& w, int32_t& h) {
  size_t x = text.find('x');
  const int64_t max = static_cast<int64_t>(row.Max);
  int64_t a = 0, b = 0;
  if (x == std::string::npos || !WholeNumber(text.substr(0, x), static_cast<int64_t>(row.Min), max, a) ||
      !WholeNumber(text.substr(x + 1), static_cast<int64_t>(row.MinHeight), max, b))
    return false;
  w = static_cast<int32_t>(a);
  h = static_cast<int32_t>(b);
  return true;
}

bool RealNumber(const std::string& text, double min, double max, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < min || v > max) return false;
  out = v;
  return true;
}

// The place of text among the words of a Choice ("warp|relative").
bool ChoiceOf(const std::string& text, const std::string& words, size_t& out) {
  std::istringstream in(words);
  size_t place = 0;
  for (std::string word; std::getline(in, word, '|'); ++place)
    if (word == text) return out = place, true;
  return false;
}

bool HexColour(const std::string& text, uint8_t (&rgb)[3]) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  const unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
  rgb[0] = static_cast<uint8_t>(v >> 16);
  rgb[1] = static_cast<uint8_t>(v >> 8);
  rgb[2] = static_cast<uint8_t>(v);
  return true;
}

// A value read by the row's type; false when it is no value of that type.
bool ReadValue(const TOptionRow& row, const std::string& text, TOptionValue& v) {
  switch (row.Type) {
  case TOptionType::Whole:
    return WholeNumber(text, static_cast<int64_t>(row.Min), static_cast<int64_t>(row.Max), v.Whole);
  case TOptionType::Real: return RealNumber(text, row.Min, row.Max, v.Real);
  case TOptionType::Size: return WindowSize(text, row, v.Width, v.Height);
  case TOptionType::Choice: return ChoiceOf(text, row.Words ? row.Words : row.Argument, v.Choice);
  case TOptionType::Colour: return HexColour(text, v.Colour);
  case TOptionType::Text:
  case TOptionType::Demo: return v.Text = text, !text.empty();
  default: return Truth(text, v.Truth);
  }
}

// One option, given as name (the settings key, or the name after "--");
// where prefixes every error ("--sensitivity" or "file:3").
void ApplyOption(const TOptionRow& row, const std::string& name, const std::string& value, const std::string& where,
                 TGameOptions& o) {
  TOptionValue v;
  std::string wrong;
  if (row.Type == TOptionType::Keys && !ParseKeyList(value, v.Keys, wrong))
    throw TOptionError(where + ": bad value '" + Printable(value) + "' for " + name + ": " + Printable(wrong));
  if (row.Type != TOptionType::Keys && !ReadValue(row, value, v))
    throw TOptionError(where + ": bad value '" + Printable(value) + "' for " + name + " (" + row.Expected + ")");
  row.Set(o, v);
  // Where each value came from, so that a later error blames the right place.
  if (*row.Key) o.Origin[row.Key] = where;
}

// Given alone on the command line, without a value.
bool TakesNoValue(const TOptionRow& row) {
  return row.Type == TOptionType::Flag || row.Type == TOptionType::Answer || row.Type == TOptionType::Switch;
}

bool IsOption(const std::string& arg) { return arg.rfind("--", 0) == 0; }

// "--record, --playdemo, --timedemo": the options of which one may be given.
std::string DemoOptionNames() {
  std::string names;
  for (const TOptionRow& row : OptionTable())
    if (row.Type == TOptionType::Demo) names += (names.empty() ? "--" : ", --") + std::string(row.Name);
  return names;
}

} // namespace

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
    const TOptionRow* row = OptionWithKey(key);
    if (!row) throw TOptionError(where + ": unknown key '" + Printable(key) + "'");
    ApplyOption(*row, key, value, where, options);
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

std::vector<std::string> TakeProgramOptions(const std::vector<std::string>& args, TGameOptions& program) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only the exact spelling counts here: "--help=x" is left to ParseCommandLine.
    const TOptionRow* row = i > 0 && IsOption(arg) ? OptionNamed(arg.substr(2)) : nullptr;
    const TOptionType type = row ? row->Type : TOptionType::Text;
    if (type == TOptionType::Demo && i + 1 < args.size()) {
      const std::string& file = args[i + 1];
      if (IsOption(file)) throw TOptionError(arg + " needs a file name, not the option " + file);
      rest.push_back(arg);
      rest.push_back(file);
      ++i;
    } else if (type == TOptionType::Answer || type == TOptionType::Switch) {
      ApplyOption(*row, row->Name, "true", arg, program);
      if (type == TOptionType::Answer) break;
    } else {
      rest.push_back(arg);
    }
  }
  return rest;
}

void ParseCommandLine(const std::vector<std::string>& args, TGameOptions& o) {
  bool modeGiven = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!IsOption(arg)) throw TOptionError("unexpected argument '" + arg + "' (see --help)");
    std::string name = arg.substr(2);
    std::string value;
    bool hasValue = false;
    if (size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.erase(eq);
      hasValue = true;
    }
    const TOptionRow* row = OptionNamed(name);
    // A switch counts only alone, and TakeProgramOptions has taken it then.
    if (!row || row->Type == TOptionType::Switch) throw TOptionError("unknown option '--" + name + "' (see --help)");
    if (TakesNoValue(*row)) {
      if (hasValue) throw TOptionError(arg + ": takes no value");
      ApplyOption(*row, name, "true", arg, o);
      continue;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) throw TOptionError("--" + name + " needs a value");
      value = args[++i];
    }
    if (row->Type == TOptionType::Demo) {
      if (modeGiven) throw TOptionError("only one of " + DemoOptionNames());
      if (value.empty()) throw TOptionError("--" + name + " needs a file");
      modeGiven = true;
    }
    ApplyOption(*row, name, value, "--" + name, o);
  }
}

// The keys, between the options and the settings file: the binding table's
// actions with their default keys, then the keys that cannot be bound.
std::string KeysUsage() {
  std::string text = "Keys (change them with --bind-ACTION KEY... or bind-ACTION = KEY...: key names\n"
                     "  such as W, Space, Shift, F5, Pause, mouse1, or scancode:N for a key's place):\n";
  for (const TActionInfo& action : Actions()) {
    std::string line = "  " + std::string(action.Name);
    line.resize(std::max<size_t>(line.size() + 1, 17), ' ');
    line += KeyListText(action.Letters);
    line.resize(std::max<size_t>(line.size() + 1, 28), ' ');
    text += line + action.Help + "\n";
  }
  return text + "  The mouse looks; Alt+Enter switches window and screen cover; Escape quits.\n"
                "Game controller: the left stick or the d-pad walks, the right stick looks,\n"
                "  the right trigger fires, the left trigger runs, A jumps, Start pauses.\n";
}

std::string OptionsUsage() {
  const std::vector<TOptionRow>& rows = OptionTable();
  std::string text = "usage: vresk [OPTION]...\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].Help) continue;
    auto synopsis = [](const TOptionRow& row) {
      return "--" + std::string(row.Name) + (*row.Argument ? " " + std::string(row.Argument) : "");
    };
    std::string line = "  " + synopsis(rows[i]);
    if (*rows[i].Help) {
      // The texts start in one column, at least a space after the longest synopsis.
      line.resize(std::max<size_t>(line.size() + 1, 24), ' ');
      line += rows[i].Help;
    } else {
      while (i + 1 < rows.size() && rows[i + 1].Help && !*rows[i + 1].Help) line += ", " + synopsis(rows[++i]);
    }
    text += line + "\n";
  }
  return text + KeysUsage() + OptionsUsageEnd;
}

void ReadDemoSettings(const std::string& text, const std::string& fileName, TGameOptions& options) {
  options.View = TViewSettings{};
  ReadSettingsText(text, fileName, options);
}

std::string DemoSettingsText(const TGameOptions& o) {
  std::string text;
  for (const TOptionRow& row : OptionTable()) {
    const std::string value = row.Recorded ? row.Recorded(o) : std::string();
    if (!value.empty()) text += std::string(row.Key) + " = " + value + "\n";
  }
  return text;
}

TKeyBindings KeyBindingsOf(const TGameOptions& options) {
  TKeyBindings bindings = DefaultKeyBindings(options.PlaceKeys);
  for (size_t i = 0; i < ActionCount; ++i)
    if (!options.BoundKeys[i].empty()) bindings.Keys[i] = options.BoundKeys[i];
  size_t first = 0, second = 0;
  int key = 0;
  if (!FindSharedKey(bindings, first, second, key)) return bindings;
  // Blame a binding that was given; when both were, the second.
  const auto keyOf = [](size_t action) { return "bind-" + std::string(Actions()[action].Name); };
  const bool secondGiven = !options.BoundKeys[second].empty();
  const size_t blamed = secondGiven ? second : first, other = secondGiven ? first : second;
  const std::string source = OptionSource(options, keyOf(blamed), KeyListText(bindings.Keys[blamed]));
  const std::string otherText = options.BoundKeys[other].empty()
                                    ? "by default; bind " + std::string(Actions()[other].Name) + " to another key"
                                    : OptionSource(options, keyOf(other), KeyListText(bindings.Keys[other]));
  throw TOptionError(source + ": " + KeyName(key) + " is the key of " + Actions()[other].Name + " as well (" +
                     otherText + ")");
}
