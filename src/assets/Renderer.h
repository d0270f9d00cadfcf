// The GL context of the main window, the fixed render state, and the GL entry
// points beyond version 1.1, loaded at run time. InitGame sets them up once,
// before anything touches GL; the drawing stages use the entry points.
#pragma once

#include "assets/GLHeaders.h"

using TMultiTexCoord2f = void (*)(GLenum target, GLfloat s, GLfloat t);
extern TMultiTexCoord2f MultiTexCoord2f; // glMultiTexCoord2f

// Gives the main window its context (the window exists already), loads the
// entry points and applies the initial render state. Throws when no usable
// context can be had.
void InitRenderer();
// The fixed render state every drawing stage relies on. Part of
// InitRenderer; GL tests call it on their own context.
void ApplyInitialRenderState();
// Moves and sizes the main window over the whole screen, also without GL.
void FitWindowToScreen();
// Whether the current context lists the extension (a whole name).
bool HasGLExtension(const char* name);
// Loads the entry points beyond GL 1.1 from the current context; throws when
// one is missing. InitRenderer calls it; GL tests with their own context too.
void LoadGLEntryPoints();
