// Internal to the platform layer: SDL windows with a GL context, shared by the
// SDL backend and by the scripted backend's optional hidden GL window.
#pragma once

#include <string>

#include "platform/Platform.h"

// Makes a window (hidden when asked) with a double-buffered RGBA context of
// 8 bits per channel including alpha and a 24-bit depth buffer, and makes the
// context current. Initialises SDL's video subsystem when needed.
bool SdlCreateGLWindow(const TWindowDesc& desc, bool hidden, void** window, void** context,
                       std::string& error);
// The two halves of SdlCreateGLWindow, for a backend that makes the window
// before it is asked for a context. SdlEnsureVideo starts SDL's video once.
bool SdlEnsureVideo(std::string& error);
bool SdlCreateWindow(const TWindowDesc& desc, bool hidden, void** window, std::string& error);
// True when video runs on SDL's off-screen or dummy driver although nobody
// chose one (SDL_VIDEODRIVER unset): SDL found no display and fell back.
bool SdlUnrequestedHeadless();
// What to tell the player then: the problem and how to get a display.
std::string SdlNoDisplayMessage();
bool SdlCreateContext(void* window, void** context, std::string& error);
void SdlDestroyGLWindow(void* window, void* context);
void SdlSwapWindow(void* window);
// Moves and resizes; after a resize the drawable is brought to the new size at
// once (see SdlGL.cpp), so the next frame is drawn at full size.
void SdlSetWindowBounds(void* window, const TRect& bounds);
void* SdlGLProcAddress(const char* name);
void SdlSetSwapInterval(int interval);
