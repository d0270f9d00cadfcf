// SIGINT, SIGTERM and SIGHUP while the game runs: the main window is asked to
// close, as its close button does, so that the game ends cleanly (a demo
// being recorded is finished, with the close in it, and its state dump
// written). main.cpp installs this before anything starts a thread.
#pragma once

// Takes the signals over for the rest of the process. Until ClosingOnSignals
// is switched on, and for a second signal, they keep their default action.
void InstallCloseOnSignals();
// While on, the first signal asks the main window to close.
void SetClosingOnSignals(bool on);
// The signal that asked for the close, 0 if none came.
int CloseSignal();
