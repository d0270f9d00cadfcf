// The game's own extended-precision cosine against the quad-precision one of
// libquadmath, over millions of headings: every result must be the long
// double nearest to the cosine of its argument.
#include <gtest/gtest.h>

#include <quadmath.h>

#include <cmath>
#include <cstdint>

#include "game/Geometry.h"

namespace {

constexpr long double DegToRad = 3.141592653589793238462643383279502884L / 180.0L;

// The cosine rounded once, from 113 bits to 64: wrong only if the cosine
// lay within 2^-113 of halfway between two long doubles.
long double Reference(long double x) { return static_cast<long double>(cosq(static_cast<__float128>(x))); }

struct TSweep {
  uint64_t Disagreements = 0;
  long double First = 0, Worst = 0; // the first argument that disagreed, the largest error
};

// Headings From + (i + 0.5) * Step degrees, i < Count, turned into radians
// as HeadingVector does.
TSweep Sweep(double from, double step, int32_t count) {
  TSweep s;
  for (int32_t i = 0; i < count; ++i) {
    const double degrees = from + (i + 0.5) * step;
    const long double x = static_cast<long double>(degrees) * DegToRad;
    const long double got = ExtendedCos(x), want = Reference(x);
    if (got == want) continue;
    if (s.Disagreements++ == 0) s.First = x;
    s.Worst = std::fmax(s.Worst, std::fabs(got - want));
  }
  return s;
}

TEST(ExtendedCos, IsTheNearestLongDoubleOverMillionsOfHeadings) {
  struct {
    const char* What;
    double From, Step;
    int32_t Count;
  } sweeps[] = {
      {"the whole quadrant", 0, 90.0 / 1500000, 1500000},
      // Where the series gives way to the sine of the complement.
      {"round 45 degrees", 45 - 100000 * 1e-9, 1e-9, 200000},
      // Small complements: pi / 2 rounded to one long double is 2.5e-20 off,
      // a large part of them.
      {"just below 90 degrees", 90 - 200000 * 1e-10, 1e-10, 200000},
      {"the last steps below 90 degrees", 90 - 20000 * 1e-14, 1e-14, 20000},
      {"just above 0 degrees", 0, 1e-7, 100000},
  };
  for (const auto& s : sweeps) {
    const TSweep r = Sweep(s.From, s.Step, s.Count);
    EXPECT_EQ(r.Disagreements, 0u) << s.What << ": first at x = " << static_cast<double>(r.First)
                                   << ", largest difference " << static_cast<double>(r.Worst);
  }
}

TEST(ExtendedCos, IsExactWhereTheCosineIsKnown) {
  EXPECT_EQ(ExtendedCos(0), 1.0L);
  EXPECT_EQ(ExtendedCos(-0.0L), 1.0L);
  // 1 - x^2 / 2 reaches halfway between 1 and the long double below it at
  // x = 2^-32: just short of it there (the x^4 term), so 1; just beyond it
  // a little further on.
  EXPECT_EQ(ExtendedCos(0x1p-33L), 1.0L);
  EXPECT_EQ(ExtendedCos(0x1p-32L), 1.0L);
  EXPECT_EQ(ExtendedCos(0x1.000001p-32L), 1.0L - 0x1p-64L);
  EXPECT_TRUE(std::isnan(ExtendedCos(NAN)));
}

} // namespace
