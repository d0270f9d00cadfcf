// The brightness curve: each channel of the finished picture looked up in a
// table of 256 entries, c -> c^(1 / Brightness), by one pass of a fragment
// program over the window.
#pragma once

#include <cstdint>

#include "assets/Renderer.h"

// Whether the driver can run the pass (OpenGL 2.0 and framebuffer objects,
// and the program compiled on this context).
bool BrightnessPassUsable();
// Draws the texture, width x height texels, through the curve of the
// brightness into the bound framebuffer, over a viewport of the same size.
// Every GL state it changes is put back. False when the pass is not usable:
// nothing is drawn then.
bool DrawThroughBrightness(GLuint picture, int32_t width, int32_t height, double brightness);
// The table's entry for an 8-bit channel value.
uint8_t BrightnessCurve(double brightness, int value);
