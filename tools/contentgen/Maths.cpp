// Polynomial kernels on a reduced range; the reductions use only exact or
// correctly rounded steps, so every IEEE double machine that does not fuse
// multiply-adds (the generator is compiled with contraction off) gets the
// same results.
#include "contentgen/Maths.h"

#include <cmath>

namespace {

// pi/2 split into a head of 33 bits and a tail: k * head is exact for the
// quadrant counts the generator reaches.
constexpr double HalfPiHead = 1.57079632673412561417e+00;
constexpr double HalfPiTail = 6.07710050650619224932e-11;
constexpr double HalfPi = 1.57079632679489661923;
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoOverPi = 6.36619772367581382433e-01;

// sin and cos on [-pi/4, pi/4].
double SinKernel(double x) {
  const double z = x * x;
  const double p = -1.66666666666666324348e-01 +
                   z * (8.33333333332248946124e-03 +
                        z * (-1.98412698298579493134e-04 +
                             z * (2.75573137070700676789e-06 +
                                  z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10))));
  return x + x * z * p;
}

double CosKernel(double x) {
  const double z = x * x;
  const double p = 4.16666666666666019037e-02 +
                   z * (-1.38888888888741095749e-03 +
                        z * (2.48015872894767294178e-05 +
                             z * (-2.75573143513906633035e-07 +
                                  z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11))));
  return 1.0 - 0.5 * z + z * z * p;
}

// x = quadrant * pi/2 + r, |r| <= about pi/4.
double Reduce(double x, long long& quadrant) {
  const double k = std::nearbyint(x * TwoOverPi);
  quadrant = static_cast<long long>(k);
  return (x - k * HalfPiHead) - k * HalfPiTail;
}

// atan on [0, 1]: two halvings of the angle (tan(a/2) = t / (1 + sqrt(1 + t^2)))
// bring the argument below 0.2, where the series converges fast.
double AtanUnit(double t) {
  for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
  const double z = t * t;
  double sum = 0;
  for (int n = 12; n >= 1; --n) sum = (n % 2 ? -1.0 : 1.0) / (2 * n + 1) + z * sum;
  return 4.0 * (t + t * z * sum);
}

double Atan(double t) {
  if (t < 0) return -Atan(-t);
  if (t > 1) return HalfPi - AtanUnit(1.0 / t);
  return AtanUnit(t);
}

constexpr double Ln2Head = 6.93147180369123816490e-01;
constexpr double Ln2Tail = 1.90821492927058770002e-10;

double Log(double x) {
  int e = 0;
  double m = std::frexp(x, &e); // exact: m in [0.5, 1)
  if (m < 0.70710678118654752440) {
    m *= 2;
    --e;
  }
  const double s = (m - 1) / (m + 1), z = s * s;
  double sum = 0;
  for (int n = 11; n >= 1; --n) sum = 1.0 / (2 * n + 1) + z * sum;
  return e * Ln2Head + (2 * s + 2 * s * z * sum + e * Ln2Tail);
}

double Exp(double x) {
  if (x > 709) return HUGE_VAL;
  if (x < -745) return 0;
  const double k = std::nearbyint(x / 6.93147180559945309417e-01);
  const double r = (x - k * Ln2Head) - k * Ln2Tail;
  double sum = 1;
  for (int n = 16; n >= 1; --n) sum = 1 + r * sum / n;
  return std::ldexp(sum, static_cast<int>(k)); // exact scaling
}

} // namespace

double Sine(double x) {
  long long q = 0;
  const double r = Reduce(x, q);
  switch (q & 3) {
  case 0: return SinKernel(r);
  case 1: return CosKernel(r);
  case 2: return -SinKernel(r);
  default: return -CosKernel(r);
  }
}

double Cosine(double x) {
  long long q = 0;
  const double r = Reduce(x, q);
  switch (q & 3) {
  case 0: return CosKernel(r);
  case 1: return -SinKernel(r);
  case 2: return -CosKernel(r);
  default: return SinKernel(r);
  }
}

double ArcTan2(double y, double x) {
  if (x == 0) return y > 0 ? HalfPi : (y < 0 ? -HalfPi : 0);
  const double a = Atan(y / x);
  if (x > 0) return a;
  return y >= 0 ? a + Pi : a - Pi;
}

double ArcSine(double x) { return ArcTan2(x, std::sqrt((1 - x) * (1 + x))); }

double Power(double x, double y) {
  if (y == 0 || x == 1) return 1;
  if (x <= 0) return 0;
  return Exp(y * Log(x));
}

double Hypot(double x, double y) { return std::sqrt(x * x + y * y); }
