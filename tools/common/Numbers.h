// The tools' one rule for numbers. Read: at most one leading sign, '+' or
// '-', and nothing around the number (no spaces). A whole number is decimal
// digits; a real number is what C's strtod reads whole: a fraction and an
// exponent, a C99 hex float ("0x1.8p+1", so that %a output reads back), or
// "inf" and "nan" where the caller allows non-finite values. Written: reals as %.17g,
// which reads back to the same bits; non-finite ones as nan, inf and -inf,
// which JSON output quotes as strings so that the line stays valid JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/NumberText.h"

// A whole number from lo to hi.
bool ParseWhole(std::string_view text, int64_t lo, int64_t hi, int64_t& out);
// A whole number of any size that fits 64 bits.
bool ParseWhole(std::string_view text, int64_t& out);

// A real number, "inf" and "nan" included; out of range values become
// infinite or zero as strtod makes them.
bool ParseReal(std::string_view text, double& out);
// A finite real number that needs no rounding to infinity or zero.
bool ParseFiniteReal(std::string_view text, double& out);

// Written: FormatReal (platform/NumberText.h), the game's own rule.
