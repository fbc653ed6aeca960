// Reading a double from decimal text, exactly and whatever the C locale says.
// Where the standard library has std::from_chars for floating types this is
// that function; libc++ 14 (the web build's library) lacks it, and there the
// C library's correctly rounded strtod_l in the "C" locale reads the same
// text with the same results.
#pragma once

#include <charconv>
#include <system_error>

#if !defined(__cpp_lib_to_chars)
#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#endif

namespace console {

// As std::from_chars(first, last, value, std::chars_format::general): reads
// [-]digits[.digits][(e|E)[sign]digits] from first on; on an error value is
// left as it was. A result beyond the double range, or one that would be zero
// although the text is not, is result_out_of_range. The game never hands it
// "inf" or "nan", which only std::from_chars reads.
inline std::from_chars_result DoubleFromChars(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value, std::chars_format::general);
#else
  auto isDigit = [&](const char* p) { return p < last && *p >= '0' && *p <= '9'; };
  const char* p = first;
  if (p < last && *p == '-') ++p;
  bool digits = false;
  bool nonZero = false;
  for (; isDigit(p); ++p) digits = true, nonZero = nonZero || *p != '0';
  if (p < last && *p == '.') {
    const char* afterPoint = p + 1;
    if (digits || isDigit(afterPoint)) {
      for (p = afterPoint; isDigit(p); ++p) digits = true, nonZero = nonZero || *p != '0';
    }
  }
  if (!digits) return {first, std::errc::invalid_argument};
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < last && (*q == '+' || *q == '-')) ++q;
    if (isDigit(q)) {
      for (; isDigit(q); ++q) {
      }
      p = q;
    }
  }
  // strtod_l would also take blanks, hexadecimal and "inf"; it only ever sees
  // the text checked above.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const std::string text(first, p);
  const double read = strtod_l(text.c_str(), nullptr, cLocale);
  if (std::isinf(read) || (read == 0 && nonZero)) return {p, std::errc::result_out_of_range};
  value = read;
  return {p, std::errc()};
#endif
}

}  // namespace console
