// The brightness curve: each channel of the finished picture looked up in a
// table of 256 entries, c -> c^(1 / Brightness), by one pass of a fragment
// program over the window. Where the driver lets a fragment program read the
// pixel it writes (and RenderShortcuts.BrightnessInPlace allows it), the pass
// works on the back buffer itself; otherwise on a texture the picture was
// drawn into. The pixels are the same either way.
#pragma once

#include <cstdint>

#include "assets/Renderer.h"

// Whether the pass can work in place, and whether it can work from a
// texture (OpenGL 2.0 and framebuffer objects; the program compiled on this
// context).
bool BrightnessInPlaceUsable();
bool BrightnessFromTextureUsable();
// Draws the bound framebuffer's width x height pixels through the curve, in
// place; or the texture of that size through the curve into the bound
// framebuffer. Every GL state either changes is put back. False when the way
// is not usable: nothing is drawn then.
bool ApplyBrightnessInPlace(int32_t width, int32_t height, double brightness);
bool DrawThroughBrightness(GLuint picture, int32_t width, int32_t height, double brightness);
// The table's entry for an 8-bit channel value.
uint8_t BrightnessCurve(double brightness, int value);
