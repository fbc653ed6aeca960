#include "console/numbers.hpp"

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "console/exact_decimal.hpp"

namespace console {
namespace detail {

namespace {

__extension__ typedef unsigned __int128 Wide;

void StripTrailingZeros(Decimal& number) {
  while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
}

// A whole number of up to 512 bits, enough for m * 5^k with a 53-bit m and k
// up to 190, or m * 2^j up to 2^512.
class BigWhole {
 public:
  explicit BigWhole(std::uint64_t value) { limbs_[0] = value; }
  bool ShiftLeft(int bits) {
    const int whole = bits / 64;
    const int part = bits % 64;
    if (used_ + whole + 1 > kLimbs) return false;
    for (int i = used_ - 1; i >= 0; --i) {
      const std::uint64_t limb = limbs_[i];
      limbs_[i] = 0;
      limbs_[i + whole] |= part == 0 ? limb : limb << part;
      if (part != 0) limbs_[i + whole + 1] |= limb >> (64 - part);
    }
    used_ += whole + 1;
    Trim();
    return true;
  }
  bool Multiply(std::uint64_t factor) {
    Wide carry = 0;
    for (int i = 0; i < used_; ++i) {
      const Wide product = static_cast<Wide>(limbs_[i]) * factor + carry;
      limbs_[i] = static_cast<std::uint64_t>(product);
      carry = product >> 64;
    }
    if (carry == 0) return true;
    if (used_ == kLimbs) return false;
    limbs_[used_++] = static_cast<std::uint64_t>(carry);
    return true;
  }
  // Divides by a divisor below 2^32 and returns the remainder.
  std::uint64_t Divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = used_ - 1; i >= 0; --i) {
      // Two 32-bit halves keep every division within 64 bits.
      std::uint64_t high = (remainder << 32) | (limbs_[i] >> 32);
      const std::uint64_t q1 = high / divisor;
      remainder = high % divisor;
      std::uint64_t low = (remainder << 32) | (limbs_[i] & 0xffffffffu);
      const std::uint64_t q0 = low / divisor;
      remainder = low % divisor;
      limbs_[i] = (q1 << 32) | q0;
    }
    Trim();
    return remainder;
  }
  std::string Digits() {
    constexpr std::uint32_t kChunk = 1000000000;  // 10^9
    char buffer[200];
    char* end = buffer + sizeof buffer;
    char* p = end;
    while (used_ > 0) {
      std::uint64_t part = Divide(kChunk);
      for (int i = 0; i < 9; ++i) {
        *--p = static_cast<char>('0' + part % 10);
        part /= 10;
      }
    }
    while (p < end - 1 && *p == '0') ++p;
    return std::string(p, end);
  }

 private:
  void Trim() {
    while (used_ > 0 && limbs_[used_ - 1] == 0) --used_;
  }
  static constexpr int kLimbs = 8;
  std::array<std::uint64_t, kLimbs> limbs_{};
  int used_ = 1;
};

// The exact expansion without printf for every value whose lowest bit stands
// at most 190 places after the point and whose size is below 2^512: a value
// m * 2^-k equals m * 5^k / 10^k, and m * 2^j is a whole number.
bool QuickExactDecimal(double value, Decimal& result) {
  int binaryExponent = 0;
  const double fraction = std::frexp(value, &binaryExponent);
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int zeros = std::countr_zero(mantissa);
  mantissa >>= zeros;
  const int lowBit = binaryExponent - 53 + zeros;  // value = mantissa * 2^lowBit
  if (lowBit < -190) return false;
  BigWhole whole(mantissa);
  int places = 0;
  if (lowBit >= 0) {
    if (!whole.ShiftLeft(lowBit)) return false;
  } else {
    places = -lowBit;
    constexpr std::uint64_t kFivePower27 = 7450580596923828125ull;
    int left = places;
    for (; left >= 27; left -= 27)
      if (!whole.Multiply(kFivePower27)) return false;
    std::uint64_t rest = 1;
    for (; left > 0; --left) rest *= 5;
    if (!whole.Multiply(rest)) return false;
  }
  result.digits = whole.Digits();
  result.exponent = static_cast<int>(result.digits.size()) - 1 - places;
  StripTrailingZeros(result);
  return true;
}

}  // namespace

Decimal ExactDecimal(double value) {
  Decimal result;
  value = std::fabs(value);
  if (value == 0 || !std::isfinite(value)) return result;
  if (QuickExactDecimal(value, result)) return result;

  // value = mantissa * 2^(binaryExponent - 53) with a 53-bit whole mantissa.
  // Its lowest set bit stands at 2^lowBit; the exact decimal expansion then has
  // max(0, -lowBit) decimals and its first digit at 10^k with k < binaryExponent
  // * log10(2). So printing that many digits with %e is exact: the digits after
  // them are all zero, and printf's own rounding never comes into play.
  int binaryExponent = 0;
  const double fraction = std::frexp(value, &binaryExponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int lowBit = binaryExponent - 53 + std::countr_zero(mantissa);
  const int decimals = lowBit < 0 ? -lowBit : 0;
  const int firstPlaceBound = static_cast<int>(std::ceil(binaryExponent * 0.30102999566398120)) + 1;
  int precision = firstPlaceBound + decimals + 1;
  if (precision < 1) precision = 1;

  // At most about 770 significant digits (small subnormals); 1200 bytes are ample.
  char buffer[1200];
  std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);

  // "d.ddd...e+XX"; the decimal point may be any character of the C locale in
  // force, so only digits are taken up to the 'e'.
  const char* e = std::strrchr(buffer, 'e');
  if (e == nullptr) return result;  // cannot happen for a finite value
  result.digits.reserve(static_cast<std::size_t>(e - buffer));
  for (const char* p = buffer; p < e; ++p) {
    if (*p >= '0' && *p <= '9') result.digits.push_back(*p);
  }
  result.exponent = std::atoi(e + 1);
  StripTrailingZeros(result);
  return result;
}

namespace {

// Adds one unit of the last digit; trailing nines become zeros and are dropped.
void IncrementLastDigit(Decimal& number) {
  while (!number.digits.empty() && number.digits.back() == '9') number.digits.pop_back();
  if (number.digits.empty()) {
    number.digits = "1";
    number.exponent += 1;
  } else {
    number.digits.back() = static_cast<char>(number.digits.back() + 1);
  }
}

}  // namespace

void RoundToSignificant(Decimal& number, int count) {
  if (count < 1) count = 1;
  const auto keep = static_cast<std::size_t>(count);
  if (number.digits.size() <= keep) return;
  const bool up = number.digits[keep] >= '5';
  number.digits.resize(keep);
  if (up) IncrementLastDigit(number);
  StripTrailingZeros(number);
}

void RoundToPlace(Decimal& number, int lowest) {
  if (number.digits.empty()) return;
  const long long keep = static_cast<long long>(number.exponent) - lowest + 1;
  if (keep >= static_cast<long long>(number.digits.size())) return;
  if (keep < 0) {
    number.digits.clear();
    number.exponent = 0;
    return;
  }
  if (keep == 0) {
    // Only the first dropped digit, one place below 10^lowest, decides.
    if (number.digits[0] >= '5') {
      number.digits = "1";
      number.exponent = lowest;
    } else {
      number.digits.clear();
      number.exponent = 0;
    }
    return;
  }
  RoundToSignificant(number, static_cast<int>(keep));
}

std::string FloatingText(double value, int significant, char letter, bool forceExponent) {
  // The game never hands a non-finite value to the console; if one comes
  // anyway it is shown as a word rather than trapping.
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : " Inf";

  std::string text(1, value < 0 ? '-' : ' ');  // -0.0 shows as " 0"
  Decimal number = ExactDecimal(value);
  RoundToSignificant(number, significant);
  if (number.digits.empty()) return text + "0";

  const int count = static_cast<int>(number.digits.size());
  const int first = number.exponent;   // place of the first digit
  const int last = first - count + 1;  // place of the last significant digit
  const bool fixed = !forceExponent && first < significant && last >= -significant;
  if (fixed) {
    if (first >= 0) {
      if (count <= first + 1) {
        text += number.digits;
        text.append(static_cast<std::size_t>(first + 1 - count), '0');
      } else {
        const auto whole = static_cast<std::size_t>(first + 1);
        text += number.digits.substr(0, whole);
        text += '.';
        text += number.digits.substr(whole);
      }
    } else {
      text += '.';  // no 0 before the point
      text.append(static_cast<std::size_t>(-first - 1), '0');
      text += number.digits;
    }
    return text;
  }

  text += number.digits[0];
  if (count > 1) {
    text += '.';
    text += number.digits.substr(1);
  }
  text += letter;
  text += first < 0 ? '-' : '+';
  const int magnitude = first < 0 ? -first : first;
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

}  // namespace detail

std::string NumberToText(float value) {
  return detail::FloatingText(static_cast<double>(value), 7, 'E', false);
}
std::string NumberToText(double value) {
  return detail::FloatingText(value, 16, 'D', false);
}
std::string NumberToText(int value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string PlainNumber(float value) {
  return NumberToText(value) + ' ';
}
std::string PlainNumber(double value) {
  return NumberToText(value) + ' ';
}
std::string PlainNumber(int value) {
  return NumberToText(value) + ' ';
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

  std::string clean;
  // Decimal place of the first non-zero digit read (for telling an overflow
  // from an underflow); wholeDigits counts the digits before the point.
  long long wholeDigits = 0;
  long long leadingZeros = 0;  // zeros before the first non-zero digit
  bool sawNonZero = false;
  bool anyDigit = false;
  while (isDigit(i)) {
    if (text[i] != '0') sawNonZero = true;
    if (!sawNonZero) ++leadingZeros;
    clean += text[i++];
    ++wholeDigits;
    anyDigit = true;
  }
  if (i < n && text[i] == '.') {
    ++i;
    clean += '.';
    while (isDigit(i)) {
      if (text[i] != '0') sawNonZero = true;
      if (!sawNonZero) ++leadingZeros;
      clean += text[i++];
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
  if (exponent != 0) {
    clean += 'e';
    clean += std::to_string(exponent);
  }

  double magnitude = 0;
  const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), magnitude,
                                            std::chars_format::general);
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
  double read = TextToNumber(NumberToText(value));
  // A 7-digit text of a float never lies beyond the float range; the clamp
  // only guards the conversion.
  constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
  if (read > kMax) read = kMax;
  if (read < -kMax) read = -kMax;
  return static_cast<float>(read);
}

double NormaliseThroughText(double value) {
  return TextToNumber(NumberToText(value));
}

}  // namespace console
