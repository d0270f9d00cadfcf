// The one way a real number is written as text, by the state dump, the
// simulator's print and every tool's output: %.17g, which reads back to the
// same bits, and nan, inf and -inf for the values that are not finite.
#pragma once

#include <string>

// %.17g, or nan / inf / -inf; those three quoted when json is set, so that a
// line of JSON stays valid JSON.
std::string FormatReal(double value, bool json);
