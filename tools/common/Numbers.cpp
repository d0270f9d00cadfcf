// Number reading and writing for the tools: one rule, see Numbers.h.
#include "common/Numbers.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The text without its sign, and whether the sign was '-'. False when the
// sign is all there is or another sign follows it.
bool SplitSign(std::string_view& text, bool& negative) {
  negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  return !text.empty() && text[0] != '+' && text[0] != '-';
}

} // namespace

bool ParseWhole(std::string_view text, int64_t& out) {
  return ParseWhole(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), out);
}

bool ParseWhole(std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
  bool negative = false;
  if (!SplitSign(text, negative)) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (magnitude > limit) return false;
  const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  if (value < lo || value > hi) return false;
  out = value;
  return true;
}

namespace {

bool Real(std::string_view text, double& out, bool& rangeError) {
  bool negative = false;
  std::string_view rest = text;
  if (!SplitSign(rest, negative)) return false;
  // strtod would skip leading spaces: a number here has none.
  const char c = rest[0];
  if (!((c >= '0' && c <= '9') || c == '.' || c == 'i' || c == 'I' || c == 'n' || c == 'N')) return false;
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size()) return false;
  rangeError = errno == ERANGE;
  out = v;
  return true;
}

} // namespace

bool ParseReal(std::string_view text, double& out) {
  bool rangeError = false;
  return Real(text, out, rangeError);
}

bool ParseFiniteReal(std::string_view text, double& out) {
  bool rangeError = false;
  double v = 0;
  // strtod reports a range error for subnormal results too (4.9e-324): those
  // are numbers; only a rounding to zero or to infinity is refused.
  if (!Real(text, v, rangeError) || (rangeError && v == 0) || !std::isfinite(v)) return false;
  out = v;
  return true;
}
