// Where the frame is drawn. By default the main view and the overlay go
// straight into the window's back buffer. With a render scale below 1 the
// main view goes into a smaller framebuffer whose texture is drawn over the
// picture after the 3D stages, so that the overlay is drawn at the window's
// resolution. With a brightness other than 1 FinishPicture applies the curve
// to the back buffer in place; where the driver cannot, the picture itself
// is a framebuffer of the window's size, which FinishPicture draws into the
// back buffer through the curve.
#pragma once

#include <cstdint>

// Binds the framebuffer the main view is drawn into and gives its size in
// pixels (the window's, unless the render scale makes it smaller).
void BeginMainViewTarget(int32_t& width, int32_t& height);
// After the 3D stages: the scaled main view into the picture, and the
// viewport of the whole window for the overlay. Nothing without a scale.
void EndMainViewTarget();
// After the last overlay, before the screenshot and the swap: the picture
// into the back buffer, through the brightness curve. Nothing without a
// brightness.
void FinishPicture();
