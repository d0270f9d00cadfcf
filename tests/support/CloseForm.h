// The end of a test that started the game's main form through the
// application object, as the program's end leaves things: the form and the
// application's hooks go, and the shell's state (the view options the form
// applied, the window mode, the counter) is back as at program start for the
// next test.
#pragma once

#include "app/ShellState.h"
#include "app/Unit1.h"
#include "platform/Forms.h"

inline void CloseMainForm() {
  delete Form1;
  Form1 = nullptr;
  Application.MainForm = nullptr;
  Application.OnIdle = nullptr;
  ResetShellState();
}
