// Reading a double from decimal text: the same results as std::from_chars in
// every build, the web build's own reader included.
#include "console/double_from_chars.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

namespace console {
namespace {

struct ReadCase {
  const char* text;
  std::size_t used;  // characters read
  std::errc error;
  double value;  // the value read; unchanged (-1) on an error
};

TEST(DoubleFromChars, ReadsLikeFromChars) {
  const ReadCase cases[] = {
      {"0.1", 3, std::errc(), 0.1},
      {"123.456", 7, std::errc(), 123.456},
      {"-2.5e3", 6, std::errc(), -2500.0},
      {".5", 2, std::errc(), 0.5},
      {"5.", 2, std::errc(), 5.0},
      {"7e+02x", 5, std::errc(), 700.0},
      {"7e", 1, std::errc(), 7.0},  // an exponent without digits is not read
      {"0e999", 5, std::errc(), 0.0},
      {"12,5", 2, std::errc(), 12.0},
      // Halfway between two doubles: the even one.
      {"9007199254740993", 16, std::errc(), 9007199254740992.0},
      {"1.7976931348623157e308", 22, std::errc(), 1.7976931348623157e308},
      {"1.7976931348623158e308", 22, std::errc(), 1.7976931348623157e308},
      {"2.2250738585072011e-308", 23, std::errc(), 0x0.fffffffffffffp-1022},
      {"1e-310", 6, std::errc(), 0x0.012688b70e62bp-1022},
      {"2.4703282292062328e-324", 23, std::errc(), 0x0.0000000000001p-1022},
      {"2.4703282292062327e-324", 23, std::errc::result_out_of_range, -1},
      {"1e-400", 6, std::errc::result_out_of_range, -1},
      {"1.797693134862316e308", 21, std::errc::result_out_of_range, -1},
      {"1e309", 5, std::errc::result_out_of_range, -1},
      {"", 0, std::errc::invalid_argument, -1},
      {".", 0, std::errc::invalid_argument, -1},
      {"-", 0, std::errc::invalid_argument, -1},
      {" 1", 0, std::errc::invalid_argument, -1},
      {"+1", 0, std::errc::invalid_argument, -1},
  };
  for (const ReadCase& c : cases) {
    double value = -1;
    const char* end = c.text + std::strlen(c.text);
    const auto [stop, error] = DoubleFromChars(c.text, end, value);
    EXPECT_EQ(stop - c.text, static_cast<std::ptrdiff_t>(c.used)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(DoubleFromChars, IgnoresTheLocalesDecimalPoint) {
  // A locale with a decimal comma, where the machine has one.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  double value = 0;
  const char text[] = "12.25";
  const auto [stop, error] = DoubleFromChars(text, text + 5, value);
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(error, std::errc());
  EXPECT_EQ(stop, text + 5);
  EXPECT_EQ(value, 12.25);
}

}  // namespace
}  // namespace console
