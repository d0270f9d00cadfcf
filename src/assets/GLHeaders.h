// The OpenGL 1.1 and GLU headers, for everything that draws. On Windows the
// system's gl.h includes all of windows.h unless its two calling-convention
// macros are set first; windows.h would bring macros and functions with the
// names the platform layer uses for the game (VK_SHIFT, GetTickCount...).
#pragma once

// Its gl.h stops at version 1.1: the later names (GL_BGRA, GL_TEXTURE0) are
// in glext.h, which other systems' gl.h includes itself.
#if defined(_WIN32) && !defined(APIENTRY) && !defined(WINGDIAPI)
#define APIENTRY __stdcall
#define WINGDIAPI __declspec(dllimport)
#define CALLBACK __stdcall
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#undef APIENTRY
#undef WINGDIAPI
#undef CALLBACK
#else
#include <GL/gl.h>
#include <GL/glu.h>
#endif
