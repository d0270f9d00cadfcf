// What start-up needs from the shell above it: the main window it sizes and
// measures, the form's fields InitRenderer fills, and the frame loop that
// InitGame installs as its last step. The main form registers them when it
// is made, so start-up reaches up into the shell only through this table and
// the assets library links without the shell.
#pragma once

#include <functional>

class TForm;

struct TShellHooks {
  TForm* Window = nullptr;        // the main form; null before one exists
  void** DeviceContext = nullptr; // the form's window handle, set by InitRenderer
  void** RenderContext = nullptr; // the form's GL context, set by InitRenderer
  std::function<void(bool& done)> FrameLoop; // installed as Application.OnIdle
};

extern TShellHooks ShellHooks;
