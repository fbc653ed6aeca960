#include "console/numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "console/double_from_chars.hpp"
#include "console/exact_decimal.hpp"
#include "console/short_bytes.hpp"

namespace console {

namespace {

// The whole-number plain text with its sign position, and a trailing blank
// when asked for.
detail::ShortText WholeText(int value, bool blank) {
  detail::ShortText text;
  if (value >= 0) text.Add(' ');
  char* end = text.chars.data() + text.chars.size();
  text.size = static_cast<int>(std::to_chars(text.chars.data() + text.size, end, value).ptr -
                               text.chars.data());
  if (blank) text.Add(' ');
  return text;
}

detail::ShortText WithBlank(detail::ShortText text) {
  text.Add(' ');
  return text;
}

}  // namespace

namespace detail {

ShortText FloatingText(double value, int significant, char letter, bool forceExponent) {
  ShortText text;
  // The game never hands a non-finite value to the console; if one comes
  // anyway it is shown as a word rather than trapping.
  const auto word = [&text](std::string_view w) {
    for (char c : w) text.Add(c);
    return text;
  };
  if (std::isnan(value)) return word(" NaN");
  if (std::isinf(value)) return word(value < 0 ? "-Inf" : " Inf");

  text.Add(value < 0 ? '-' : ' ');  // -0.0 shows as " 0"
  Decimal number;
  RoundedSignificant(value, significant, number);
  if (number.count == 0) return word("0");

  const int count = number.count;
  const char* digits = number.digits.data();
  const int first = number.exponent;   // place of the first digit
  const int last = first - count + 1;  // place of the last significant digit
  const auto add = [&text](const char* from, int n) {
    CopyBytes(text.chars.data() + text.size, from, static_cast<std::size_t>(n));
    text.size += n;
  };
  const auto zeros = [&text](int n) {
    FillBytes(text.chars.data() + text.size, '0', static_cast<std::size_t>(n));
    text.size += n;
  };
  const bool fixed = !forceExponent && first < significant && last >= -significant;
  if (fixed) {
    if (first >= 0) {
      if (count <= first + 1) {
        add(digits, count);
        zeros(first + 1 - count);
      } else {
        add(digits, first + 1);
        text.Add('.');
        add(digits + first + 1, count - first - 1);
      }
    } else {
      text.Add('.');  // no 0 before the point
      zeros(-first - 1);
      add(digits, count);
    }
    return text;
  }

  text.Add(digits[0]);
  if (count > 1) {
    text.Add('.');
    add(digits + 1, count - 1);
  }
  text.Add(letter);
  text.Add(first < 0 ? '-' : '+');
  const int magnitude = first < 0 ? -first : first;
  if (magnitude < 10) text.Add('0');
  char* end = text.chars.data() + text.chars.size();
  text.size = static_cast<int>(std::to_chars(text.chars.data() + text.size, end, magnitude).ptr -
                               text.chars.data());
  return text;
}

ShortText PlainText(float value) {
  return WithBlank(FloatingText(static_cast<double>(value), 7, 'E', false));
}
ShortText PlainText(double value) {
  return WithBlank(FloatingText(value, 16, 'D', false));
}
ShortText PlainText(int value) {
  return WholeText(value, true);
}

}  // namespace detail

std::string NumberToText(float value) {
  return std::string(detail::FloatingText(static_cast<double>(value), 7, 'E', false).view());
}
std::string NumberToText(double value) {
  return std::string(detail::FloatingText(value, 16, 'D', false).view());
}
std::string NumberToText(int value) {
  return std::string(WholeText(value, false).view());
}

std::string PlainNumber(float value) {
  return std::string(detail::PlainText(value).view());
}
std::string PlainNumber(double value) {
  return std::string(detail::PlainText(value).view());
}
std::string PlainNumber(int value) {
  return std::string(detail::PlainText(value).view());
}

// Reads [blanks][sign]digits[.digits][(E|e|D|d)[sign]digits] as far as it goes.
// The result is the double nearest to the decimal value read (std::from_chars,
// which is exact and, unlike strtod, independent of the C locale). Values
// beyond the double range are not passed on as infinities: an overflow gives
// the largest finite double with the number's sign, and an underflow (a value
// nearer to 0 than to the smallest subnormal) gives 0.
double TextToNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto isDigit = [&](std::size_t at) { return at < n && text[at] >= '0' && text[at] <= '9'; };

  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;  // blanks (a tab counts as one)
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  const std::size_t mantissaStart = i;
  // Decimal place of the first non-zero digit read (for telling an overflow
  // from an underflow); wholeDigits counts the digits before the point.
  long long wholeDigits = 0;
  long long leadingZeros = 0;  // zeros before the first non-zero digit
  bool sawNonZero = false;
  bool anyDigit = false;
  while (isDigit(i)) {
    if (text[i] != '0') sawNonZero = true;
    if (!sawNonZero) ++leadingZeros;
    ++i;
    ++wholeDigits;
    anyDigit = true;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (isDigit(i)) {
      if (text[i] != '0') sawNonZero = true;
      if (!sawNonZero) ++leadingZeros;
      ++i;
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0;
  if (!sawNonZero) return 0;

  long long exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) {
      negativeExponent = text[j] == '-';
      ++j;
    }
    if (isDigit(j)) {
      constexpr long long kCap = 100'000'000;  // far beyond any double; saturates
      while (isDigit(j)) {
        if (exponent < kCap) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (negativeExponent) exponent = -exponent;
    }
  }
  // The digits and the point read are one piece of the text; an exponent is
  // given to from_chars in its own spelling, "e" and the saturated value.
  const std::string_view mantissa = text.substr(mantissaStart, i - mantissaStart);
  char joined[128];
  std::string longJoined;
  std::string_view clean = mantissa;
  if (exponent != 0) {
    char exponentText[24] = {'e'};
    const char* exponentEnd = std::to_chars(exponentText + 1, exponentText + 24, exponent).ptr;
    const std::string_view suffix(exponentText,
                                  static_cast<std::size_t>(exponentEnd - exponentText));
    if (mantissa.size() + suffix.size() <= sizeof joined) {
      std::memcpy(joined, mantissa.data(), mantissa.size());
      std::memcpy(joined + mantissa.size(), suffix.data(), suffix.size());
      clean = std::string_view(joined, mantissa.size() + suffix.size());
    } else {
      longJoined.append(mantissa).append(suffix);
      clean = longJoined;
    }
  }

  double magnitude = 0;
  const auto [end, error] = DoubleFromChars(clean.data(), clean.data() + clean.size(), magnitude);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Place of the first significant digit decides: far above 0 -> overflow.
    const long long firstPlace = wholeDigits - leadingZeros - 1 + exponent;
    magnitude = firstPlace > 0 ? std::numeric_limits<double>::max() : 0.0;
  } else if (error != std::errc()) {
    return 0;
  }
  if (magnitude == 0) return 0;  // no negative zero
  return negative ? -magnitude : magnitude;
}

float NormaliseThroughText(float value) {
  double read =
      TextToNumber(detail::FloatingText(static_cast<double>(value), 7, 'E', false).view());
  // A 7-digit text of a float never lies beyond the float range; the clamp
  // only guards the conversion.
  constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
  if (read > kMax) read = kMax;
  if (read < -kMax) read = -kMax;
  return static_cast<float>(read);
}

double NormaliseThroughText(double value) {
  return TextToNumber(detail::FloatingText(value, 16, 'D', false).view());
}

}  // namespace console
