// The game's icon: every size the desktop and the window take, symmetric
// (a sight off by a pixel shows at 16 pixels), with a transparent outside and
// a sight that stands out from the sun behind it; and the Windows icon file
// holding exactly those pictures.
#include <gtest/gtest.h>

#include <cstring>

#include "assets/Picture.h"
#include "contentgen/Content.h"

namespace {

double Luma(const TRgba& p) { return 0.3 * p.R + 0.59 * p.G + 0.11 * p.B; }

uint32_t LE(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b.at(at + i)) << (8 * i);
  return v;
}

} // namespace

TEST(Icon, EverySizeIsASharpSymmetricSight) {
  for (int side : IconSides) {
    const TCanvas icon = MakeIcon(side);
    ASSERT_EQ(icon.Width(), side);
    ASSERT_EQ(icon.Height(), side);
    const std::vector<uint8_t> px = icon.Bytes();
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * side + x) * 4]; };
    // The tile darkens downwards; the sun and the sight are the same upside down.
    const double sun = 0.4 * side - 1;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        ASSERT_EQ(std::memcmp(at(x, y), at(side - 1 - x, y), 4), 0) << side << " px: not mirrored at " << x << "," << y;
        const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
        const int n = dx * dx + dy * dy < sun * sun ? 4 : 1;
        ASSERT_EQ(std::memcmp(at(x, y) + 4 - n, at(x, side - 1 - y) + 4 - n, n), 0)
            << side << " px: not the same upside down at " << x << "," << y;
      }
    EXPECT_LT(icon.Get(0, 0).A, 0.1) << side << " px: the corners are rounded off";
    const int c = side / 2;
    // The centre is the sight's dark dot; just off the dot, on a diagonal,
    // the bright sun; the middle of an edge is the dark tile.
    const int off = static_cast<int>(0.092 * side);
    EXPECT_LT(Luma(icon.Get(c, c)), 0.15) << side << " px";
    EXPECT_GT(Luma(icon.Get(c + off, c + off)), 0.5) << side << " px";
    EXPECT_LT(Luma(icon.Get(c, 0)), 0.3) << side << " px";
    EXPECT_EQ(icon.Get(c, c).A, 1) << side << " px";
  }
}

TEST(Icon, TheWindowsIconFileHoldsEverySize) {
  const std::vector<int> sides(std::begin(IconSides), std::end(IconSides));
  const std::vector<uint8_t> ico = IconFile(sides);
  ASSERT_EQ(LE(ico, 0, 2), 0u);
  ASSERT_EQ(LE(ico, 2, 2), 1u) << "type: icon";
  ASSERT_EQ(LE(ico, 4, 2), sides.size());
  for (size_t i = 0; i < sides.size(); ++i) {
    const size_t entry = 6 + 16 * i;
    const uint32_t side = LE(ico, entry, 1);
    EXPECT_EQ(side == 0 ? 256 : static_cast<int>(side), sides[i]);
    EXPECT_EQ(LE(ico, entry + 1, 1), side);
    EXPECT_EQ(LE(ico, entry + 6, 2), 32u) << "bits per pixel";
    const uint32_t size = LE(ico, entry + 8, 4), offset = LE(ico, entry + 12, 4);
    ASSERT_LE(static_cast<size_t>(offset) + size, ico.size());
    const TPicture pic = DecodePicture(ico.data() + offset, size, "icon " + std::to_string(sides[i]));
    ASSERT_EQ(pic.Width, static_cast<uint32_t>(sides[i]));
    // The same pixels as the PNG beside it (rows bottom first here).
    const std::vector<uint8_t> expected = MakeIcon(sides[i]).Bytes();
    const size_t stride = pic.Width * 4;
    for (uint32_t y = 0; y < pic.Height; ++y)
      ASSERT_TRUE(std::equal(pic.Pixels.begin() + y * stride, pic.Pixels.begin() + (y + 1) * stride,
                             expected.begin() + (pic.Height - 1 - y) * stride))
          << sides[i] << " px, row " << y;
  }
}
