// Prints, bit for bit, what the game's arithmetic gives on this build: the
// bearing and heading routines and the extended-precision cosine, the jump and
// fall tables, the ray test, rounding to whole numbers, the random draws and
// the formatting of doubles. The Windows stage runs the Linux and the Windows
// build of it and requires the same bytes from both.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "game/Geometry.h"
#include "game/Jumping.h"
#include "platform/Platform.h"
#include "platform/Win32.h"

namespace {

void Hex(const char* what, double v) { std::printf("%s %a\n", what, v); }

// A long double as its 80 bits, sign and exponent first: the C libraries'
// printf do not all print long doubles.
void HexLong(const char* what, long double v) {
  uint64_t mantissa = 0;
  uint16_t exponent = 0;
  std::memcpy(&mantissa, &v, sizeof mantissa);
  std::memcpy(&exponent, reinterpret_cast<const char*>(&v) + sizeof mantissa, sizeof exponent);
  std::printf("%s %04x:%016llx\n", what, exponent, static_cast<unsigned long long>(mantissa));
}

// Inputs from exact arithmetic only: the C libraries' own sin and cos are not
// under test and differ between systems.
double Wave(int i, int step) { return ((i * step) % 1999) / 999.5 - 1.0; }

} // namespace

int main() {
#ifdef _WIN32
  SetBinaryStdout();
#endif
  std::printf("long double: %d bytes, %d mantissa bits\n", static_cast<int>(sizeof(long double)), LDBL_MANT_DIG);

  // A grid that is not aligned with anything, plus the axes and tiny values.
  std::vector<double> coords = {0.0, -0.0, 1e-300, -1e-300, 5e-324, 1.0, -1.0};
  for (int i = -40; i <= 40; ++i) coords.push_back(i * 0.173205080756887729);
  for (double dx : coords)
    for (double dz : coords) std::printf("angle %a %a %a\n", dx, dz, VectorAngle(dx, dz));

  for (int i = -1000; i <= 1000; ++i) {
    const double a = i * 0.7071067811865476;
    const TGLVectord2 h = HeadingVector(a);
    std::printf("heading %a %a %a wrap %a\n", a, h.U, h.V, WrapDegrees(a));
  }

  // The cosine itself, in extended precision, over the quadrant and where its
  // two ways meet (pi / 4) and where the complement is tiny.
  constexpr long double DegToRad = 3.141592653589793238462643383279502884L / 180.0L;
  for (int i = 0; i <= 3000; ++i) HexLong("cos", ExtendedCos(static_cast<long double>(i * 0.03) * DegToRad));
  for (int i = -200; i <= 200; ++i) HexLong("cos 45", ExtendedCos(static_cast<long double>(45 + i * 1e-12) * DegToRad));
  for (int i = 1; i <= 200; ++i) HexLong("cos 90", ExtendedCos(static_cast<long double>(90 - i * 1.4210854715202004e-14) * DegToRad));

  for (double base : {0.0, -3.25, 17.0000001, 1e6}) {
    double jump[400], fall[400];
    BuildJumpProfile(jump, 400, base);
    BuildFallProfile(fall, 400, base);
    for (int i = 0; i < 400; ++i) std::printf("tables %a %d %a %a\n", base, i, jump[i], fall[i]);
    for (uint32_t t : {0u, 1u, 399u, 400u, 1000u, 4294967295u})
      std::printf("table height %u %a %a\n", t, TableHeight(std::span<const double>(jump, 400), t),
                  TableHeight(std::span<const double>(fall, 400), t));
  }

  const TGLVectord3 v0{0, 0, 0}, v1{1, 0, 0.1}, v2{0.2, 0, 1};
  for (int i = 0; i < 400; ++i) {
    const TGLVectord3 origin{Wave(i, 37) * 0.8 + 0.3, 1.0 + i * 0.01, Wave(i, 53) * 0.8 + 0.3};
    const TGLVectord3 dir{Wave(i, 11) * 0.1, -1.0, Wave(i, 7) * 0.1};
    Hex("ray", RayHitsTriangle(v0, v1, v2, origin, dir));
    const TGLVectord3 c = CrossProduct(origin, dir);
    std::printf("cross %a %a %a dot %a\n", c.X, c.Y, c.Z, DotProduct(origin, dir));
  }

  // To nearest, halves to even.
  for (int i = -20; i <= 20; ++i) std::printf("round %g %g\n", i * 0.5, std::nearbyint(i * 0.5));

  for (uint32_t seed : {0u, 1u, 12345u, 4294967295u}) {
    SeedRandom(seed);
    std::string line = "random " + std::to_string(seed);
    for (int32_t n : {1, 2, 10, 33, 360, 1000, 2147483647})
      for (int k = 0; k < 40; ++k) line += " " + std::to_string(Random(n));
    std::printf("%s\n", line.c_str());
  }

  // Formatting: shortest round trip, fixed digits with exact halves, huge,
  // subnormal and non-finite values, by printf and by streams.
  for (double v : std::initializer_list<double>{0.1, 1.0 / 3, 2.5, 0.125, 0.375, 1e21, 1e-7, 123456789.125, 5e-324, 2.2250738585072014e-308,
                   1.7976931348623157e308, INFINITY, -INFINITY, NAN}) {
    std::ostringstream s;
    s << v << " " << std::to_string(v);
    std::printf("format %.17g %.2f %.0f %e %g %s\n", v, v, v, v, v, s.str().c_str());
  }
  return 0;
}
