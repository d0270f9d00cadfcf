// The test shared by the culling of map pieces, scenery and the hidden
// parts of the view: whether a box lies wholly outside the view volume.
#pragma once

#include <cmath>

// Whether the box lo .. hi lies wholly outside one plane of the view volume
// (-w <= x, y, z <= w): then no point of anything inside it reaches the
// screen. Each corner must be outside by a margin far beyond the rounding of
// the driver's single-precision transform.
inline bool OutsideView(const double m[16], const double lo[3], const double hi[3]) {
  for (int plane = 0; plane < 6; ++plane) {
    const int axis = plane / 2;
    const double sign = plane % 2 ? -1.0 : 1.0;
    bool outside = true;
    for (int corner = 0; corner < 8 && outside; ++corner) {
      const double v[3] = {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]};
      double value = m[15] + sign * m[12 + axis];
      double scale = std::fabs(m[15]) + std::fabs(m[12 + axis]);
      for (int k = 0; k < 3; ++k) {
        const double w = m[4 * k + 3] * v[k], a = m[4 * k + axis] * v[k];
        value += w + sign * a;
        scale += std::fabs(w) + std::fabs(a);
      }
      outside = value < -1e-4 * scale;
    }
    if (outside) return true;
  }
  return false;
}
