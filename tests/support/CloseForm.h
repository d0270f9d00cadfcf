// The end of a test that started the game's main form through the
// application object, as the program's end leaves things: the form and the
// application's hooks go, and the view options the form applied are back at
// their defaults for the next test.
#pragma once

#include "app/Options.h"
#include "app/Unit1.h"
#include "platform/Forms.h"

inline void CloseMainForm() {
  delete Form1;
  Form1 = nullptr;
  Application.MainForm = nullptr;
  Application.OnIdle = nullptr;
  ApplyViewOptions(TGameOptions());
  ViewFollowsWindow = false;
}
