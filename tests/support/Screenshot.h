// A screenshot of a whole 1920 x 1080 test screen, read with the game's own
// picture reader and addressed from the top left as on the screen, and the
// colours the window tests look for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "assets/Picture.h"

struct TShot {
  TPicture Picture;
  bool Valid() const { return Picture.Width == 1920 && Picture.Height == 1080; }
  const uint8_t* At(int x, int y) const {
    size_t row = Picture.Height - 1 - static_cast<size_t>(y); // stored bottom row first
    return &Picture.Pixels[(row * Picture.Width + static_cast<size_t>(x)) * 4];
  }
  // Pixels of the rectangle [x0, x1) x [y0, y1) that satisfy the test.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(const uint8_t*)>& test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
    return n;
  }
};

// The title and the health number are drawn in a strong red that neither
// the orange-tinted sky nor the scenery comes near; the root window is black.
inline bool Red(const uint8_t* p) { return p[0] >= 180 && p[1] <= 50 && p[2] <= 70; }
inline bool Black(const uint8_t* p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }
