// Plain number form, text to number and normalisation through text.
#include "console/numbers.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "console/exact_decimal.hpp"

namespace console {
namespace {

// The value is kept as a float so that the call takes the single-precision form; widened to a
// double, 0.1f would print as .1000000014901161.
struct FloatCase {
  float value;
  const char* expected;
};

// Seven significant digits are kept. A value stays in plain form while it needs at most 7 digits
// before the point and 7 places after it, and otherwise takes an E exponent: 12345678 has 8 digits
// and prints as 1.234568E+07. The sign position is blank for zero and above.
TEST(PlainNumberTest, SinglePrecision) {
  const FloatCase cases[] = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {5.0f, " 5 "},
      {-12.0f, "-12 "},
      {81.5f, " 81.5 "},
      {1234567.0f, " 1234567 "},
      {9999999.0f, " 9999999 "},
      {12345678.0f, " 1.234568E+07 "},
      {10000000.0f, " 1E+07 "},  // 8 digits before the point
      {16777216.0f, " 1.677722E+07 "},
      {123456792.0f, " 1.234568E+08 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {0.1f, " .1 "},  // 0.100000001490116... keeps 7 digits
      {0.3f, " .3 "},
      {2.0f / 3.0f, " .6666667 "},
      {0.0001234f, " .0001234 "},    // last digit 7 places right of the point
      {0.00001234f, " 1.234E-05 "},  // 8 places: exponent form
      {0.0000001f, " .0000001 "},
      {0.00000001f, " 1E-08 "},
      {1234568.5f, " 1234569 "},   // exact tie: half up, not to even
      {-1234568.5f, "-1234569 "},  // away from zero
      {1234567.5f, " 1234568 "},
      {99999.99f, " 99999.99 "},
      {999999.94f, " 999999.9 "},
      {9999999.5f, " 1E+07 "},  // rounds up to 8 digits before the point
      {1e20f, " 1E+20 "},
      {-1.5e-20f, "-1.5E-20 "},
      {1e38f, " 1E+38 "},
      {FLT_MAX, " 3.402823E+38 "},
      {FLT_MIN, " 1.175494E-38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlainNumber(c.value), c.expected) << "value " << static_cast<double>(c.value);
  }
}

struct DoubleCase {
  double value;
  const char* expected;
};

// Here 16 significant digits are kept and the exponent letter is D. The sum 0.1 + 0.2 differs from
// 0.3 only from the 17th digit on, so it prints as .3; 1e16 has 17 digits before the point and
// goes to exponent form.
TEST(PlainNumberTest, DoublePrecision) {
  const DoubleCase cases[] = {
      {0.0, " 0 "},
      {-0.0, " 0 "},
      {5.0, " 5 "},
      {-12.0, "-12 "},
      {81.5, " 81.5 "},
      {0.1, " .1 "},
      {0.1 + 0.2, " .3 "},
      {1.0 / 3.0, " .3333333333333333 "},
      {2.0 / 3.0, " .6666666666666666 "},
      {-0.25, "-.25 "},
      {static_cast<double>(0.1f), " .1000000014901161 "},
      {1e15, " 1000000000000000 "},
      {1e16, " 1D+16 "},
      {1234567890123456.0, " 1234567890123456 "},
      {1234567890123456.5, " 1234567890123457 "},  // exact tie: half up
      {-1234567890123456.5, "-1234567890123457 "},
      {12345678901234567.0, " 1.234567890123457D+16 "},
      {123456792.0, " 123456792 "},
      {1e-5, " .00001 "},
      {-1e-5, "-.00001 "},
      {1e-16, " .0000000000000001 "},
      {1e-17, " 1D-17 "},
      {1e100, " 1D+100 "},
      {1e-100, " 1D-100 "},
      {-1.5e-300, "-1.5D-300 "},
      {DBL_MAX, " 1.797693134862316D+308 "},
      {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlainNumber(c.value), c.expected) << "value " << c.value;
  }
}

// Whole numbers are not cut to 7 digits: INT_MAX keeps all 10. The magnitude of INT_MIN,
// 2147483648, does not fit in an int, so it cannot be had by negating the value.
TEST(PlainNumberTest, WholeNumbers) {
  const struct {
    int value;
    const char* expected;
  } cases[] = {
      {0, " 0 "},
      {5, " 5 "},
      {-12, "-12 "},
      {32767, " 32767 "},
      {-32768, "-32768 "},
      {INT_MAX, " 2147483647 "},
      {INT_MIN, "-2147483648 "},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainNumber(c.value), c.expected) << c.value;
}

// The same forms as PlainNumber gives, but ending at the last digit; the leading blank in the sign
// position stays.
TEST(NumberToTextTest, NoTrailingBlank) {
  EXPECT_EQ(NumberToText(5), " 5");
  EXPECT_EQ(NumberToText(-12), "-12");
  EXPECT_EQ(NumberToText(81.5f), " 81.5");
  EXPECT_EQ(NumberToText(81.5), " 81.5");
  EXPECT_EQ(NumberToText(12345678.0f), " 1.234568E+07");
  EXPECT_EQ(NumberToText(0.0), " 0");
}

TEST(NumberToTextTest, NonFiniteDoesNotTrap) {
  EXPECT_EQ(NumberToText(std::numeric_limits<double>::infinity()), " Inf");
  EXPECT_EQ(NumberToText(-std::numeric_limits<float>::infinity()), "-Inf");
  EXPECT_EQ(NumberToText(std::numeric_limits<double>::quiet_NaN()), " NaN");
}

// The longest start of the text that reads as a number counts and the rest is ignored: 12,000
// stops at the comma and gives 12. An exponent without digits is dropped, so 1E+ gives 1, and a
// text that does not start with a number gives 0. Results beyond the range become the largest
// double, not infinity.
TEST(TextToNumberTest, Table) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {" 1234", 1234},
      {"Vuzavuzed5", 0},
      {"", 0},
      {"1.5D+03", 1500},
      {"1.5d3", 1500},
      {"12abc", 12},
      {"1E", 1},
      {"1E+", 1},
      {"1E-x", 1},
      {".5", 0.5},
      {"-", 0},
      {"+", 0},
      {".", 0},
      {"-.", 0},
      {"5.", 5},
      {"-.25", -0.25},
      {"+7", 7},
      {"1e3", 1000},
      {"2d-2", 0.02},
      {"  -3.5E+2xyz", -350},
      {"1.2.3", 1.2},
      {"0.1", 0.1},
      {"12,000", 12},
      {"1 2", 1},
      {"- 5", 0},
      {"\t5", 5},
      {"0000000000001", 1},
      {"-0", 0},
      {"0e999999", 0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1.234568E+07", 12345680},
      {"1.797693134862316D+308", DBL_MAX},  // just beyond the range: clamped
      {"1e400", DBL_MAX},
      {"-1e400", -DBL_MAX},
      {"1e99999999999999999999", DBL_MAX},
      {"1e-400", 0},
      {"-1e-400", 0},
      {"0.0000001e-99999999999", 0},
      {"4.940656458412465D-324", std::numeric_limits<double>::denorm_min()},
  };
  for (const auto& c : cases) {
    const double got = TextToNumber(c.text);
    EXPECT_EQ(got, c.expected) << '"' << c.text << '"';
    // A negative zero compares equal to 0, so the check above would let it through; the sign bit
    // shows that -0 and -1e-400 give a plain zero.
    EXPECT_FALSE(std::signbit(got) && got == 0) << "negative zero from \"" << c.text << '"';
  }
}

TEST(TextToNumberTest, StopsAtTheViewEnd) {
  const std::string text = "123456";
  // The characters 456 follow the view directly in memory, so a reader that looked for a
  // terminating null would return 123456.
  EXPECT_EQ(TextToNumber(std::string_view(text).substr(0, 3)), 123);
}

// The result is the number that the printed text stands for: 16777216 prints as 1.677722E+07 and
// so comes back as 16777220, while 81.5 has few enough digits to come back unchanged.
TEST(NormaliseThroughTextTest, Single) {
  EXPECT_EQ(NormaliseThroughText(16777216.0f), 16777220.0f);
  EXPECT_EQ(NormaliseThroughText(123456792.0f), 123456800.0f);
  EXPECT_EQ(NormaliseThroughText(0.1f), 0.1f);
  EXPECT_EQ(NormaliseThroughText(1.0f / 3.0f), 0.3333333f);
  EXPECT_EQ(NormaliseThroughText(81.5f), 81.5f);
  EXPECT_EQ(NormaliseThroughText(1234568.5f), 1234569.0f);
  EXPECT_EQ(NormaliseThroughText(FLT_MAX), 3.402823e38f);
  EXPECT_EQ(NormaliseThroughText(-FLT_MAX), -3.402823e38f);
  EXPECT_EQ(NormaliseThroughText(0.0f), 0.0f);
}

// Sixteen digits survive here, so 1.0 / 3.0 comes back as the double nearest to .3333333333333333.
// The text of DBL_MAX, 1.797693134862316D+308, is slightly too large and must be clamped, not
// turned into infinity.
TEST(NormaliseThroughTextTest, Double) {
  EXPECT_EQ(NormaliseThroughText(0.1 + 0.2), 0.3);
  EXPECT_EQ(NormaliseThroughText(1.0 / 3.0), 0.3333333333333333);
  EXPECT_EQ(NormaliseThroughText(12345678901234567.0), 12345678901234570.0);
  EXPECT_EQ(NormaliseThroughText(DBL_MAX), DBL_MAX);  // its text reads beyond the range
  EXPECT_EQ(NormaliseThroughText(-DBL_MAX), -DBL_MAX);
  EXPECT_EQ(NormaliseThroughText(5.0), 5.0);
}

// Inf and NaN, as printed, hold no number at their start, so reading them back gives 0.
TEST(NormaliseThroughTextTest, NonFiniteGivesAFiniteValue) {
  EXPECT_EQ(NormaliseThroughText(std::numeric_limits<double>::infinity()), 0.0);
  EXPECT_EQ(NormaliseThroughText(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// The digits have no point and no trailing zeros, and the exponent is the power of ten of the
// first digit: 12.5 is 125 with exponent 1.
struct PrintedDecimal {
  std::string digits;
  int exponent = 0;
};

// The digits of glibc's printf at a precision that is certainly exact (every
// double has fewer than 770 significant digits).
PrintedDecimal PrintfDecimal(double value) {
  // One digit, the point, 1100 decimals, an exponent of at most five characters and the null need
  // 1108 bytes, so nothing is cut off. Being static, the buffer is overwritten by each call, so
  // the digits are copied out.
  static char buffer[1300];
  std::snprintf(buffer, sizeof buffer, "%.1100e", std::fabs(value));
  PrintedDecimal decimal;
  const char* e = std::strrchr(buffer, 'e');
  for (const char* p = buffer; p < e; ++p)
    if (*p >= '0' && *p <= '9') decimal.digits += *p;
  while (!decimal.digits.empty() && decimal.digits.back() == '0') decimal.digits.pop_back();
  decimal.exponent = std::atoi(e + 1);
  return decimal;
}

// The exact expansion agrees with glibc's printf at a precision that is
// certainly exact (every double has fewer than 770 significant digits).
TEST(ExactDecimalTest, MatchesLongPrintfExpansion) {
  std::mt19937_64 random(12345);
  for (int n = 0; n < 3000; ++n) {
    double value = 0;
    do {
      const std::uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
    } while (!std::isfinite(value) || value == 0);
    // The scaling brings even the largest doubles, near 1.8e308, down to about 1.8e8, so the
    // narrowing to float cannot overflow; many others become 0 and are skipped below.
    if (n % 3 == 1) value = static_cast<double>(static_cast<float>(value * 1e-300));
    if (n % 3 == 2)
      value = std::ldexp(static_cast<double>(random() % 100000000),
                         static_cast<int>(random() % 60) - 30);
    if (value == 0 || !std::isfinite(value)) continue;
    const PrintedDecimal expected = PrintfDecimal(value);
    detail::Decimal exact;
    detail::ExactDecimal(value, exact);
    ASSERT_EQ(exact.view(), expected.digits) << value;
    ASSERT_EQ(exact.exponent, expected.exponent) << value;
  }
}

// The game's own range: full-mantissa doubles from 1e-12 to 1e20, whose
// expansions are built without printf.
TEST(ExactDecimalTest, MatchesLongPrintfExpansionInTheGamesRange) {
  std::mt19937_64 random(2026);
  std::uniform_real_distribution<double> mantissa(1, 10);
  std::uniform_int_distribution<int> exponent(-12, 20);
  for (int n = 0; n < 20000; ++n) {
    const double value = mantissa(random) * std::pow(10.0, exponent(random));
    const PrintedDecimal expected = PrintfDecimal(value);
    detail::Decimal exact;
    detail::ExactDecimal(value, exact);
    ASSERT_EQ(exact.view(), expected.digits) << value;
    ASSERT_EQ(exact.exponent, expected.exponent) << value;
  }
}

// Away from exact ties the 7-digit form is printf's %.6e; at an exact tie it is
// the neighbour away from zero.
TEST(PlainNumberTest, SingleAgreesWithPrintfExceptAtTies) {
  std::mt19937 random(777);
  char shortText[64];
  int ties = 0;
  for (int n = 0; n < 20000; ++n) {
    float value = 0;
    if (n % 2 == 0) {
      const std::uint32_t bits = static_cast<std::uint32_t>(random());
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value)) continue;
    } else {
      // Values with few binary digits, where ties are common.
      value =
          std::ldexp(static_cast<float>(random() % 40000000), static_cast<int>(random() % 12) - 6);
    }
    if (value == 0) continue;
    const double exactValue = static_cast<double>(value);
    detail::Decimal exact;
    detail::ExactDecimal(exactValue, exact);
    // The digits carry no trailing zeros, so eight of them ending in 5 mean a value exactly
    // halfway between two 7-digit numbers: 1234568.5 has the digits 12345685.
    const bool tie = exact.count == 8 && exact.digits[7] == '5';
    const double printed = TextToNumber(NumberToText(value));
    if (tie) {
      ++ties;
      // printf rounds an exact tie to the even digit, 1234568.5 to 1.234568e+06, so it cannot
      // serve as the reference here; the printed value must be the larger in magnitude, 1234569.
      EXPECT_GT(std::fabs(printed), std::fabs(exactValue)) << exactValue;
    } else {
      std::snprintf(shortText, sizeof shortText, "%.6e", exactValue);
      EXPECT_EQ(printed, std::strtod(shortText, nullptr)) << exactValue;
    }
  }
  // Without enough ties the branch for them would hardly be tested and the test would still pass.
  EXPECT_GT(ties, 10);
}

}  // namespace
}  // namespace console
