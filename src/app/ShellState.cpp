// The shell's state and its reset.
#include "app/ShellState.h"

#include "render/ViewSettings.h"

TShellState Shell;

void ResetShellState() {
  Shell = TShellState();
  ResetViewSettings(); // what ApplyViewOptions gives the renderer
}
