// The shell's state and its reset.
#include "app/ShellState.h"

TShellState Shell;

void ResetShellState() { Shell = TShellState(); }
