// Writing real numbers as text; see NumberText.h.
#include "platform/NumberText.h"

#include <cmath>
#include <cstdio>

std::string FormatReal(double value, bool json) {
  if (std::isnan(value)) return json ? "\"nan\"" : "nan";
  if (std::isinf(value)) return value > 0 ? (json ? "\"inf\"" : "inf") : (json ? "\"-inf\"" : "-inf");
  // The longest results, such as -2.2250738585072014e-308, take 24 characters, so the terminator
  // fits as well.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", value);
  return buf;
}
