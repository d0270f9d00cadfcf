// Parser of the simulator's script language.
#include "sim/SimScript.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "common/Numbers.h"
#include "platform/KeyBindings.h"
#include "platform/Pad.h"
#include "platform/Platform.h"
#include "world/DataError.h"

namespace {

// Longest stretch of virtual time one command may ask for: about 11.5 days,
// far past anything a replay needs, and far from overflowing the counter.
constexpr int64_t MaxMicroseconds = int64_t(1000000) * 1000 * 1000;
// Bounds the count of one frame command, not of a script; several frame commands in a row may go
// past it together.
constexpr int64_t MaxFrames = 100000000;
// Applies to both signs. The runner narrows cursor positions to int32_t, and a million fits there
// with plenty of room.
constexpr int64_t MaxPixels = 1000000;

struct TCommandName {
  const char* Name;
  TSimOp Op;
};
// Names are matched exactly, so "Frame" is refused, whereas key and button names ignore case. An
// operation handled in ParseLine still needs its entry here to be reachable from a script.
const TCommandName Commands[] = {
    {"step", TSimOp::Step},           {"frame", TSimOp::Frame},   {"wait", TSimOp::Wait},
    {"down", TSimOp::Down},           {"up", TSimOp::Up},         {"keydown", TSimOp::KeyDown},
    {"mouse", TSimOp::Mouse},         {"cursor", TSimOp::Cursor}, {"active", TSimOp::Active},
    {"minimised", TSimOp::Minimised}, {"set", TSimOp::Set},       {"dump", TSimOp::Dump},
    {"print", TSimOp::Print},         {"shot", TSimOp::Shot},     {"stick", TSimOp::Stick},
    {"trigger", TSimOp::Trigger},     {"button", TSimOp::Button},
};

// Extraction skips runs of whitespace, so tabs, indentation and the carriage return of a CRLF file
// vanish, and a blank line gives an empty list. There is no quoting: a word, and so a screenshot's
// file name, cannot contain a space.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool WholeNumber(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
  return ParseWhole(text, lo, hi, out);
}

// Milliseconds with up to microsecond precision ("16", "16.667"), as whole
// microseconds.
bool Milliseconds(const std::string& text, int64_t& us) {
  // One leading plus is dropped, so "+16" reads as 16; in "++16" the second plus fails the next
  // test.
  const std::string digits = !text.empty() && text[0] == '+' ? text.substr(1) : text;
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.')) return false;
  // Letting through only digits and dots keeps out exponents, signs, "inf" and "nan" before
  // ParseReal sees the text.
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
  double ms = 0;
  if (!ParseReal(digits, ms) || !std::isfinite(ms)) return false;
  // Rounding instead of truncating keeps a product that lands just under a whole number from
  // losing a microsecond: "16.667" gives 16667, and "0.0004" gives 0.
  double rounded = std::nearbyint(ms * 1000.0);
  // Compared while still a double, because converting a double too large for int64_t is undefined.
  // The limit itself is accepted.
  if (rounded > static_cast<double>(MaxMicroseconds)) return false;
  us = static_cast<int64_t>(rounded);
  return true;
}

// The command's own name is not counted. The list must not be empty, or the subtraction wraps;
// ParseSimScript skips empty lines for that reason. ParseLine calls this before it indexes any
// argument.
void Expect(const std::vector<std::string>& words, size_t lo, size_t hi, int line, const char* usage) {
  size_t args = words.size() - 1;
  if (args < lo || args > hi) throw TSimScriptError(line, std::string("usage: ") + usage);
}

int Key(const std::string& word, int line) {
  int vk = SimKeyCode(word);
  if (vk < 0) throw TSimScriptError(line, "unknown key '" + word + "'");
  return vk;
}

int64_t Pixels(const std::string& word, int line) {
  int64_t v = 0;
  if (!WholeNumber(word, -MaxPixels, MaxPixels, v))
    throw TSimScriptError(line, "bad number '" + word + "' (pixels, " + std::to_string(-MaxPixels) + " to " +
                                    std::to_string(MaxPixels) + ")");
  return v;
}

// A controller axis as SDL reports it: sticks -32768 to 32767, triggers 0
// to 32767.
int64_t AxisValue(const std::string& word, int64_t lo, int line) {
  // The lower bound is the caller's: INT16_MIN for sticks, 0 for triggers. Either way the value
  // fits the int16_t the runner casts it to.
  int64_t v = 0;
  if (!WholeNumber(word, lo, INT16_MAX, v))
    throw TSimScriptError(line, "bad number '" + word + "' (" + std::to_string(lo) + " to 32767)");
  return v;
}

// left or right: the left one's axis, or the right one's.
int64_t Side(const std::string& word, TPadAxis left, TPadAxis right, int line) {
  // For a stick the axes passed in are the X ones, and the runner reaches Y as this number plus
  // one, so TPadAxis must keep each stick's Y directly after its X.
  if (word == "left") return static_cast<int64_t>(left);
  if (word == "right") return static_cast<int64_t>(right);
  throw TSimScriptError(line, "unknown side '" + word + "' (left or right)");
}

TSimRef Ref(const std::string& word, int line) {
  TSimRef ref;
  std::string error;
  if (!ParseSimRef(word, ref, error)) throw TSimScriptError(line, error);
  return ref;
}

// Turns the words of one line into a command, or throws with the line number. A, B and C change
// meaning with the operation, and TScriptRun::Execute reads them back by the same convention, so a
// change to a case here needs its counterpart there.
TSimCommand ParseLine(const std::vector<std::string>& words, int line) {
  TSimCommand c;
  c.Line = line;
  const std::string& name = words[0];
  const TCommandName* known = nullptr;
  for (const TCommandName& s : Commands)
    if (name == s.Name) known = &s;
  if (!known) throw TSimScriptError(line, "unknown command '" + name + "'");
  c.Op = known->Op;
  switch (c.Op) {
  case TSimOp::Step:
  case TSimOp::Wait:
    Expect(words, 1, 1, line, c.Op == TSimOp::Step ? "step MS" : "wait MS");
    if (!Milliseconds(words[1], c.A))
      throw TSimScriptError(line, "bad number '" + words[1] + "' (milliseconds, 0 to " + std::to_string(MaxMicroseconds / 1000) + ")");
    break;
  case TSimOp::Frame:
    Expect(words, 0, 1, line, "frame [N]");
    // The default stands when no count is given: "frame" runs one frame, while "frame 0" is
    // refused.
    c.A = 1;
    if (words.size() == 2 && !WholeNumber(words[1], 1, MaxFrames, c.A))
      throw TSimScriptError(line, "bad number '" + words[1] + "' (a frame count, 1 to " + std::to_string(MaxFrames) + ")");
    break;
  case TSimOp::Down:
  case TSimOp::Up:
  case TSimOp::KeyDown:
    Expect(words, 1, 1, line, "down|up|keydown KEY");
    c.A = Key(words[1], line);
    break;
  case TSimOp::Mouse:
  case TSimOp::Cursor:
    Expect(words, 2, 2, line, c.Op == TSimOp::Mouse ? "mouse DX DY" : "cursor X Y");
    c.A = Pixels(words[1], line);
    c.B = Pixels(words[2], line);
    break;
  case TSimOp::Active:
  case TSimOp::Minimised:
    Expect(words, 1, 1, line, c.Op == TSimOp::Active ? "active 0|1" : "minimised 0|1");
    if (!WholeNumber(words[1], 0, 1, c.A)) throw TSimScriptError(line, "bad number '" + words[1] + "' (0 or 1)");
    break;
  case TSimOp::Set: {
    Expect(words, 2, 2, line, "set NAME VALUE");
    // The reference comes first because ParseSimValue reads the value's text according to what is
    // being set.
    c.Refs.push_back(Ref(words[1], line));
    if (!SimRefSettable(c.Refs[0])) throw TSimScriptError(line, "'" + words[1] + "' cannot be set as a whole");
    std::string error;
    if (!ParseSimValue(c.Refs[0], words[2], c.Value, error)) throw TSimScriptError(line, error);
    break;
  }
  case TSimOp::Dump:
    Expect(words, 0, 0, line, "dump");
    break;
  case TSimOp::Print:
    // Any number of names from one up; the runner prints them all on a single line.
    Expect(words, 1, std::numeric_limits<size_t>::max(), line, "print NAME...");
    for (size_t i = 1; i < words.size(); ++i) c.Refs.push_back(Ref(words[i], line));
    break;
  case TSimOp::Shot:
    Expect(words, 1, 1, line, "shot FILE.png");
    c.File = words[1];
    break;
  case TSimOp::Stick:
    Expect(words, 3, 3, line, "stick left|right X Y");
    c.A = Side(words[1], TPadAxis::LeftX, TPadAxis::RightX, line);
    c.B = AxisValue(words[2], INT16_MIN, line);
    c.C = AxisValue(words[3], INT16_MIN, line);
    break;
  case TSimOp::Trigger:
    Expect(words, 2, 2, line, "trigger left|right V");
    c.A = Side(words[1], TPadAxis::LeftTrigger, TPadAxis::RightTrigger, line);
    c.B = AxisValue(words[2], 0, line);
    break;
  case TSimOp::Button:
    Expect(words, 2, 2, line, "button NAME down|up");
    c.A = SimPadButton(words[1]);
    if (c.A < 0) throw TSimScriptError(line, "unknown button '" + words[1] + "'");
    if (words[2] != "down" && words[2] != "up")
      throw TSimScriptError(line, "bad state '" + words[2] + "' (down or up)");
    // Stored as 1 or 0; the runner tests for nonzero.
    c.B = words[2] == "down";
    break;
  }
  return c;
}

} // namespace

// The full message is composed here, so the script's name has to be set before parsing for it to
// appear in parse errors.
TSimScriptError::TSimScriptError(int line, const std::string& what)
    : std::runtime_error(SimScriptMessage(line, what)), Line(line) {}

// What is quoted from the script is printed escaped: a NUL byte cannot cut
// the message short, nor binary reach the terminal.
namespace {
// Built on the first call, so it is ready whatever the order in which globals are initialised. The
// setter and the message builder share it through the returned reference.
std::string& ScriptName() {
  static std::string name = "script";
  return name;
}
} // namespace

void SetSimScriptName(const std::string& name) { ScriptName() = name; }

// Gives for example "script:3: unknown side 'up' (left or right)". RunSimScript uses it too, so
// errors found while running look like parse errors.
std::string SimScriptMessage(int line, const std::string& what) {
  return ScriptName() + ":" + std::to_string(line) + ": " + Printable(what, std::string::npos);
}

// Tries the fixed names, then a numeric code, then the names key bindings use, and returns -1 if
// none fits. The order matters: a fixed name wins over whatever the bindings would make of the
// same word.
int SimKeyCode(const std::string& name) {
  struct TKey {
    const char* Name;
    int Code;
  };
  static const TKey Keys[] = {
      {"W", VK_W},           {"A", VK_A},         {"S", VK_S},           {"D", VK_D},
      {"SHIFT", VK_SHIFT},   {"SPACE", VK_SPACE}, {"ESCAPE", VK_ESCAPE}, {"LBUTTON", VK_LBUTTON},
      {"RETURN", VK_RETURN}, {"ALT", VK_MENU},    {"F2", 0x71},          {"F5", 0x74},
      {"F9", 0x78},          {"P", VK_P},         {"PAUSE", VK_PAUSE}};
  // Only this table lookup uses the upper-case copy; the later steps get the name as written. The
  // cast to unsigned char is needed because toupper is undefined for negative values.
  std::string upper = name;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const TKey& k : Keys)
    if (upper == k.Name) return k.Code;
  int64_t code = 0;
  // "65" returns 65. "0" and "256" are out of range and end at the digits test below with -1.
  if (WholeNumber(name, 1, 255, code)) return static_cast<int>(code);
  // Any key the bindings can name: Up, F3, mouse2, scancode:26 ... (a
  // number is a code, never a digit's key).
  if (name.find_first_not_of("0123456789-") == std::string::npos) return -1;
  std::vector<int> keys;
  std::string error;
  // The text may parse as a list of several keys, but a command acts on one, so any other count is
  // refused.
  if (ParseKeyList(name, keys, error) && keys.size() == 1) return keys[0];
  return -1;
}

// Ignores case like the key names, but takes no numeric codes. Returns -1 for an unknown name,
// which the caller must check before using the result as a button.
int SimPadButton(const std::string& name) {
  struct TButton {
    const char* Name;
    TPadButton Button;
  };
  static const TButton Buttons[] = {{"A", PadA},
                                    {"B", PadB},
                                    {"X", PadX},
                                    {"Y", PadY},
                                    {"BACK", PadBack},
                                    {"GUIDE", PadGuide},
                                    {"START", PadStart},
                                    {"LEFTSTICK", PadLeftStick},
                                    {"RIGHTSTICK", PadRightStick},
                                    {"LEFTSHOULDER", PadLeftShoulder},
                                    {"RIGHTSHOULDER", PadRightShoulder},
                                    {"UP", PadUp},
                                    {"DOWN", PadDown},
                                    {"LEFT", PadLeft},
                                    {"RIGHT", PadRight}};
  std::string upper = name;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const TButton& b : Buttons)
    if (upper == b.Name) return b.Button;
  return -1;
}

// Works in two passes: the first parses every line and throws at the first bad one, so a malformed
// script yields no commands at all; the second marks which frame commands must keep their picture.
std::vector<TSimCommand> ParseSimScript(const std::string& text) {
  std::vector<TSimCommand> script;
  std::istringstream in(text);
  int line = 0;
  for (std::string raw; std::getline(in, raw);) {
    // Counted before blank and comment lines are skipped, so reported numbers match the script's
    // text.
    ++line;
    // A hash starts a comment even inside a word, so no argument can contain one.
    if (size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::vector<std::string> words = SplitWords(raw);
    if (words.empty()) continue;
    script.push_back(ParseLine(words, line));
  }
  // A shot writes the picture of the frame presented last before it. Reading
  // the picture back is slow, so only the frame command before a shot does.
  TSimCommand* lastFrame = nullptr;
  // Pointers into the vector are kept only now that it has stopped growing. For "frame 5", "frame
  // 1", "shot", only "frame 1" is marked. Two shots in a row share one mark, and a shot with no
  // frame before it marks nothing and is refused when run.
  for (TSimCommand& c : script) {
    if (c.Op == TSimOp::Frame) lastFrame = &c;
    if (c.Op == TSimOp::Shot && lastFrame) lastFrame->Capture = true;
  }
  return script;
}
