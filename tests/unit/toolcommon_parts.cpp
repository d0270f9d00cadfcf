// The parts every tool shares: the command-line reader and the one rule for
// reading and writing numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/Args.h"
#include "common/Numbers.h"

namespace {

// The flag tells whether the option takes a value: -o and --seed do, --json does not.
const std::vector<TToolOption> Options = {{"-o", true}, {"--seed", true}, {"--json", false}};

// The items as one line ("-o=out word --json="), or "error: reason".
std::string Parse(const std::vector<std::string>& args) {
  std::vector<TArgItem> items;
  std::string error;
  if (!ParseArgs(args, Options, items, error)) return "error: " + error;
  std::string s;
  // An option without a value prints with nothing after the sign, so --json gives "--json=", the
  // same form as an explicit empty value in "--seed=".
  for (const TArgItem& i : items) s += (s.empty() ? "" : " ") + (i.IsWord() ? i.Value : i.Option + "=" + i.Value);
  return s;
}

TEST(ToolArgs, OptionsValuesAndWordsInOrder) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Expected;
  };
  // A lone "-" is a word, and "--" is dropped and turns all that follows into words. "--seed=" has
  // an empty value and does not take the next item, so x stays a word. Repeated options are all
  // kept, in order, and an unknown option is reported without its "=1".
  const TCase cases[] = {
      {{"in.vmap", "-o", "out", "--json"}, "in.vmap -o=out --json="},
      {{"--seed=7", "--seed", "8", "-"}, "--seed=7 --seed=8 -"},
      {{"--seed=", "x"}, "--seed= x"},
      {{"--", "--json", "-o"}, "--json -o"},
      {{"-o", "--json"}, "-o=--json"}, // a value may look like an option
      {{"--bogus"}, "error: unknown option '--bogus'"},
      {{"--bogus=1"}, "error: unknown option '--bogus'"},
      {{"-x"}, "error: unknown option '-x'"},
      {{"in", "--seed"}, "error: --seed needs a value"},
      {{"--json=yes"}, "error: --json takes no value"},
      {{}, ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(Parse(c.Args), c.Expected) << c.Expected;
}

TEST(ToolNumbers, WholeNumbersTakeOneSignAndDigitsOnly) {
  struct TCase {
    const char* Text;
    bool Ok;
    int64_t Value;
  };
  // Spaces, fractions, hex and exponents are refused rather than read up to the odd character.
  // Both ends of int64_t are accepted, and one past the maximum fails instead of wrapping or being
  // clamped.
  const TCase cases[] = {
      {"42", true, 42},      {"+42", true, 42},  {"-42", true, -42},  {"0", true, 0},
      {"-0", true, 0},       {"", false, 0},     {"+", false, 0},     {"+-1", false, 0},
      {"--1", false, 0},     {" 1", false, 0},   {"1 ", false, 0},    {"1.0", false, 0},
      {"0x10", false, 0},    {"1e3", false, 0},
      {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", false, 0},
  };
  for (const TCase& c : cases) {
    // No row expects -99, so a call that reports success without storing a number is caught. After
    // a failure the value is not checked, and callers should not rely on it.
    int64_t v = -99;
    EXPECT_EQ(ParseWhole(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Text;
    }
  }
  int64_t v = 0;
  // The form with limits includes both ends: 4294967295 passes and 4294967296 does not.
  EXPECT_TRUE(ParseWhole("+4294967295", 0, 4294967295, v));
  EXPECT_FALSE(ParseWhole("4294967296", 0, 4294967295, v));
  EXPECT_FALSE(ParseWhole("-1", 0, 10, v));
}

TEST(ToolNumbers, RealNumbersAsStrtodReadsThemWhole) {
  struct TCase {
    const char* Text;
    bool Real, Finite;
    double Value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // 0x1.8p+1 is 1.5 * 2 = 3. 1e999 is too large for a double and reads as infinity, so it counts
  // as real but not as finite. strtod itself would skip the space in " 1", yet here it is refused.
  const TCase cases[] = {
      {"1.5", true, true, 1.5},    {"+1.5", true, true, 1.5},      {"-.5", true, true, -0.5},
      {"1e3", true, true, 1000},   {"0x1.8p+1", true, true, 3},    {"inf", true, false, inf},
      {"-inf", true, false, -inf}, {"1e999", true, false, inf},    {"", false, false, 0},
      {" 1", false, false, 0},     {"1 ", false, false, 0},        {"+-1", false, false, 0},
      {"1x", false, false, 0},     {"+", false, false, 0},
  };
  for (const TCase& c : cases) {
    double v = -99;
    EXPECT_EQ(ParseReal(c.Text, v), c.Real) << c.Text;
    if (c.Real) {
      EXPECT_EQ(v, c.Value) << c.Text;
    }
    double f = -99;
    EXPECT_EQ(ParseFiniteReal(c.Text, f), c.Finite) << c.Text;
    if (c.Finite) {
      EXPECT_EQ(f, c.Value) << c.Text;
    }
  }
  // NaN is unequal to itself, so it cannot be a row in the table and is checked with isnan.
  double v = 0;
  EXPECT_TRUE(ParseReal("nan", v) && std::isnan(v));
  EXPECT_FALSE(ParseFiniteReal("nan", v));
}

TEST(ToolNumbers, OutputIsExactAndNonFiniteValuesStayValidJson) {
  // Seventeen significant digits are enough to get any double back unchanged, at the price of a
  // tail on 0.1. The second argument asks for JSON, which has no literal for NaN or infinity, so
  // those are put in quotes there.
  EXPECT_EQ(FormatReal(0.1, false), "0.10000000000000001");
  EXPECT_EQ(FormatReal(-2, true), "-2");
  EXPECT_EQ(FormatReal(std::nan(""), false), "nan");
  EXPECT_EQ(FormatReal(std::nan(""), true), "\"nan\"");
  EXPECT_EQ(FormatReal(-std::numeric_limits<double>::infinity(), true), "\"-inf\"");
  double back = 0;
  // ASSERT, because back holds nothing worth comparing if the text does not parse.
  ASSERT_TRUE(ParseFiniteReal(FormatReal(1.0 / 3, false), back));
  EXPECT_EQ(back, 1.0 / 3);
}

} // namespace
