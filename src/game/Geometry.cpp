// Bearings, heading vectors, vector products, the two-sided ray/triangle test
// and the corners and normals of faces.
#include "game/Geometry.h"

#include <array>
#include <cmath>

namespace {
constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double RadToDeg = 180.0L / Pi;
constexpr long double DegToRad = Pi / 180.0L;

constexpr double ParallelTolerance = 1e-6;

double AtanDegrees(double ratio) {
  return static_cast<double>(std::atan(static_cast<long double>(ratio)) * RadToDeg);
}

// The extended-precision cosine, by arithmetic of our own: the C libraries'
// cosl differ in the last bits (one takes the x87 instruction, another
// reduces in software), which now and then changes the double that is kept,
// and replays must give the same numbers on every system. It is carried out
// in pairs of long doubles (about 128 bits), which come within 2^-40 of an
// ulp of the cosine, and rounded once at the end: the result is the long
// double nearest to the cosine unless that lies so close to halfway between
// two long doubles (a sweep of the headings against a quad-precision
// reference finds none).

// A number as the unevaluated sum Hi + Lo, |Lo| at most half an ulp of Hi.
struct TWide {
  long double Hi, Lo;
};

// a + b exactly, when |a| >= |b| or a is 0.
constexpr TWide FastTwoSum(long double a, long double b) {
  const long double s = a + b;
  return {s, b - (s - a)};
}

// a + b exactly, whatever their sizes.
constexpr TWide TwoSum(long double a, long double b) {
  const long double s = a + b;
  const long double bv = s - a;
  return {s, (a - (s - bv)) + (b - bv)};
}

// a * b exactly: each factor is split into halves of 32 bits, whose products
// a long double holds without rounding.
constexpr TWide TwoProduct(long double a, long double b) {
  constexpr long double Splitter = 4294967297.0L; // 2^32 + 1
  const long double p = a * b;
  const long double ta = Splitter * a, tb = Splitter * b;
  const long double ah = ta - (ta - a), al = a - ah;
  const long double bh = tb - (tb - b), bl = b - bh;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

constexpr TWide WideMul(TWide a, TWide b) {
  const TWide p = TwoProduct(a.Hi, b.Hi);
  return FastTwoSum(p.Hi, p.Lo + (a.Hi * b.Lo + a.Lo * b.Hi));
}

constexpr TWide WideAdd(TWide a, TWide b) {
  const TWide s = TwoSum(a.Hi, b.Hi);
  return FastTwoSum(s.Hi, s.Lo + (a.Lo + b.Lo));
}

// a / n for a small whole number n.
constexpr TWide WideDivide(TWide a, long double n) {
  const long double q = a.Hi / n;
  const TWide p = TwoProduct(q, n);
  return FastTwoSum(q, (((a.Hi - p.Hi) - p.Lo) + a.Lo) / n);
}

// pi / 2 in three parts of 64 bits: the complement of an angle near pi / 2 is
// small, and the error of pi / 2 rounded to one long double (2.5e-20) would
// be a large part of it.
constexpr long double HalfPiHi = 0xc90fdaa22168c235p-63L;
constexpr long double HalfPiMid = -0xece675d1fc8f8cbbp-129L;
constexpr long double HalfPiLo = -0xb7ed8fbbacc19c60p-194L;

// Taylor series of cos t and of sin t / t in t^2, for |t| <= pi / 4: terms up
// to t^28 and t^28 / 29!, the first omitted below 2^-117. The terms from
// WideTerms on are below 2^-41 and are summed in plain long doubles, whose
// rounding then costs less than 2^-104; the larger ones in pairs.
constexpr int SeriesTerms = 15;
constexpr int WideTerms = 7;

// (-1)^k / n! for n = 0 .. 2 * SeriesTerms - 1, k = n / 2, folded by the compiler.
constexpr std::array<TWide, 2 * SeriesTerms> SeriesCoefficients = [] {
  std::array<TWide, 2 * SeriesTerms> c{};
  TWide inverse{1, 0};
  for (int n = 0; n < 2 * SeriesTerms; ++n) {
    if (n > 1) inverse = WideDivide(inverse, n);
    c[n] = (n / 2) % 2 ? TWide{-inverse.Hi, -inverse.Lo} : inverse;
  }
  return c;
}();

// The sum over k of SeriesCoefficients[2k + odd] * t2^k, by Horner's rule.
TWide Series(TWide t2, int odd) {
  long double tail = 0;
  for (int k = SeriesTerms - 1; k >= WideTerms; --k) tail = tail * t2.Hi + SeriesCoefficients[2 * k + odd].Hi;
  TWide sum{tail, 0};
  for (int k = WideTerms - 1; k >= 0; --k) sum = WideAdd(WideMul(sum, t2), SeriesCoefficients[2 * k + odd]);
  return sum;
}
} // namespace

// Up to pi / 4 the series of the cosine; beyond, the sine of the complement,
// which is exact as a pair: HalfPiHi - x loses nothing for x >= HalfPiHi / 2.
long double ExtendedCos(long double x) {
  if (!(x > HalfPiHi / 2)) {
    const TWide c = Series(TwoProduct(x, x), 0);
    return c.Hi + c.Lo;
  }
  const TWide near = TwoSum(HalfPiHi - x, HalfPiMid);
  const TWide t = FastTwoSum(near.Hi, near.Lo + HalfPiLo);
  const TWide s = WideMul(t, Series(WideMul(t, t), 1));
  return s.Hi + s.Lo;
}

namespace {
// Cosine of an angle within one quadrant, through the extended-precision
// factor, stored as a double.
double QuadrantCos(double degrees) {
  return static_cast<double>(ExtendedCos(static_cast<long double>(degrees) * DegToRad));
}
} // namespace

double VectorAngle(double DX, double DZ) {
  if (DX > 0 && DZ > 0) return AtanDegrees(DX / DZ);
  if (DX > 0 && DZ < 0) return 180 - AtanDegrees(DX / -DZ);
  if (DX < 0 && DZ < 0) return 180 + AtanDegrees(-DX / -DZ);
  if (DX < 0 && DZ > 0) return 360 - AtanDegrees(-DX / DZ);
  if (DX == 0 && DZ > 0) return 0;
  if (DX > 0 && DZ == 0) return 90;
  if (DX == 0 && DZ < 0) return 180;
  if (DX < 0 && DZ == 0) return 270;
  // (0, 0) has no bearing, and NaN none either; 0 keeps callers' turns sane.
  return 0;
}

double WrapDegrees(double Angle) {
  if (!std::isfinite(Angle)) return 0;
  // Subtracting or adding 360 to a value within one turn of the range is
  // exact, so fmod gives the very value the step-by-step loops would reach.
  if (Angle < 0) {
    Angle = std::fmod(Angle, 360.0);
    if (Angle < 0) Angle += 360;
  } else if (Angle > 360) {
    Angle = std::fmod(Angle, 360.0);
    if (Angle == 0) Angle = 360;
  }
  return Angle;
}

TGLVectord2 HeadingVector(double Angle) {
  double A = WrapDegrees(Angle);
  if (A == 0) return {1, 0};
  if (A < 90) {
    double c = QuadrantCos(A);
    return {c, std::sqrt(1 - c * c)};
  }
  if (A == 90) return {0, 1};
  if (A < 180) {
    double s = QuadrantCos(A - 90);
    return {-std::sqrt(1 - s * s), s};
  }
  if (A == 180) return {-1, 0};
  if (A < 270) {
    double c = -QuadrantCos(A - 180);
    return {c, -std::sqrt(1 - c * c)};
  }
  if (A == 270) return {0, -1};
  double s = -QuadrantCos(A - 270);
  return {std::sqrt(1 - s * s), s};
}

double DotProduct(TGLVectord3 A, TGLVectord3 B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }

TGLVectord3 CrossProduct(TGLVectord3 A, TGLVectord3 B) {
  return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
}

double RayHitsTriangle(TGLVectord3 V0, TGLVectord3 V1, TGLVectord3 V2, TGLVectord3 Origin,
                       TGLVectord3 Direction) {
  TGLVectord3 E1 = VectorDifference(V1, V0);
  TGLVectord3 E2 = VectorDifference(V2, V0);
  TGLVectord3 P = CrossProduct(Direction, E2);
  double det = DotProduct(E1, P);
  // Both signs of det pass, so a triangle is hit from either side. Every test
  // below is written so that NaN passes it: wall collision expects NaN back.
  if (det > -ParallelTolerance && det < ParallelTolerance) return RayMiss;
  double inv = 1 / det;
  TGLVectord3 T = VectorDifference(Origin, V0);
  double u = DotProduct(T, P) * inv;
  if (u < 0 || u > 1) return RayMiss;
  TGLVectord3 Q = CrossProduct(T, E1);
  double v = DotProduct(Direction, Q) * inv;
  if (v < 0 || v > 1 || u + v > 1) return RayMiss;
  double t = DotProduct(E2, Q) * inv;
  if (t < 0) return RayMiss;
  return t;
}

bool GetFaceCorners(const TObjekt& Piece, const TFace& Face, TGLVectord3& V0, TGLVectord3& V1,
                    TGLVectord3& V2) {
  if (Piece.Frames.empty()) return false;
  const std::vector<TGLVectord3>& verts = Piece.Frames[0];
  const auto inside = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < verts.size(); };
  if (!inside(Face.V0) || !inside(Face.V1) || !inside(Face.V2)) return false;
  V0 = verts[static_cast<size_t>(Face.V0)];
  V1 = verts[static_cast<size_t>(Face.V1)];
  V2 = verts[static_cast<size_t>(Face.V2)];
  return true;
}

bool WallFaceNormal(const TGLVectord3& V0, const TGLVectord3& V1, const TGLVectord3& V2, double& Nx, double& Nz) {
  const TGLVectord3 E1 = VectorDifference(V1, V0), E2 = VectorDifference(V2, V0);
  // The X and Z components of E1 x E2, each stored as a double.
  const double nx = E1.Y * E2.Z - E1.Z * E2.Y;
  const double nz = E1.X * E2.Y - E1.Y * E2.X;
  const double L = std::sqrt(nx * nx + nz * nz);
  if (!(L > 0) || !std::isfinite(L)) return false;
  const double inv = 1 / L;
  Nx = nx * inv;
  Nz = nz * inv;
  return true;
}
