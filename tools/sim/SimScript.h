// The simulator's script: one command per line, '#' starts a comment. The
// whole script is parsed and checked before the game starts, so a mistake
// anywhere stops the run before anything is printed.
//
// The game controller (sim/SimPad.h) has commands of its own, each setting
// what the controller's next events would report:
//   stick left|right X Y    a stick's position, -32768 to 32767 each way
//                           (right and down positive; 0 0 is at rest)
//   trigger left|right V    a trigger's travel, 0 to 32767
//   button NAME down|up     A B X Y BACK GUIDE START LEFTSTICK RIGHTSTICK
//                           LEFTSHOULDER RIGHTSHOULDER UP DOWN LEFT RIGHT
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/SimState.h"

enum class TSimOp {
  Step,      // A = microseconds added before each frame
  Frame,     // A = number of frames
  Wait,      // A = microseconds, no frame
  Down,      // A = virtual-key code
  Up,        // A = virtual-key code
  KeyDown,   // A = virtual-key code
  Mouse,     // A, B = cursor movement in pixels
  Cursor,    // A, B = cursor position in pixels
  Active,    // A = 0 or 1
  Minimised, // A = 0 or 1
  Set,       // Refs[0] = Value
  Dump,
  Print,   // Refs
  Shot,    // File
  Stick,   // A = the stick's X axis (TPadAxis), B, C = X and Y
  Trigger, // A = the trigger's axis (TPadAxis), B = travel
  Button,  // A = button (TPadButton), B = 1 down, 0 up
};

struct TSimCommand {
  TSimOp Op = TSimOp::Dump;
  int Line = 0;
  int64_t A = 0, B = 0, C = 0;
  std::vector<TSimRef> Refs;
  TSimValue Value;
  std::string File;
  // Set on a frame command that a shot follows before the next frame
  // command: the runner then keeps the picture of each frame it presents.
  bool Capture = false;
};

// Carries the full message, "script:LINE: what".
class TSimScriptError : public std::runtime_error {
public:
  TSimScriptError(int line, const std::string& what);
  int Line;
};

std::vector<TSimCommand> ParseSimScript(const std::string& text);

// W A S D SHIFT SPACE ESCAPE LBUTTON RETURN ALT F2 F5 F9 (any case) or a
// virtual-key code 1..255;
// -1 when the name is none of these.
int SimKeyCode(const std::string& name);
// A controller button by the name above (any case); -1 for none.
int SimPadButton(const std::string& name);

// "NAME:LINE: what", the form of every script error (NAME: see below).
std::string SimScriptMessage(int line, const std::string& what);
// The name the messages give the script ("script" until set): vresk-sim sets
// the script file's path, so that every error names the file.
void SetSimScriptName(const std::string& name);
