#include "console/exact_decimal.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/bit_pattern.hpp"

namespace console::detail {

namespace {

// |value| = mantissa * 2^exponent with an odd mantissa (zero: mantissa 0).
struct Binary {
  std::uint64_t mantissa = 0;
  int exponent = 0;
};

Binary Decompose(double value) {
  const auto bits = BitPattern<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;  // subnormals
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  if (mantissa == 0) return {};
  const int zeros = std::countr_zero(mantissa);
  return {mantissa >> zeros, exponent + zeros};
}

constexpr std::array<Wide, 39> MakePowersOfTen() {
  std::array<Wide, 39> powers{};
  Wide p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}
constexpr std::array<Wide, 39> kPowersOfTen = MakePowersOfTen();

int BitLength(Wide value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return std::bit_width(static_cast<std::uint64_t>(value));
}

// The quotient rounded half up; the divisor is even.
Wide DivideHalfUp(Wide whole, Wide divisor) {
  if ((whole >> 64) == 0 && (divisor >> 64) == 0) {
    const auto w = static_cast<std::uint64_t>(whole);
    const auto d = static_cast<std::uint64_t>(divisor);
    return w / d + (w % d >= d / 2 ? 1 : 0);
  }
  return whole / divisor + (whole % divisor >= divisor / 2 ? 1 : 0);
}

}  // namespace

bool RoundAtPlace(double value, int place, Wide& result) {
  if (place == 0) {
    // Below 2^52 the whole part and the fraction of a double are both exact.
    const double magnitude = std::fabs(value);
    if (magnitude < 0x1p52) {
      const auto whole = static_cast<std::int64_t>(magnitude);
      result = static_cast<std::uint64_t>(whole) +
               (magnitude - static_cast<double>(whole) >= 0.5 ? 1u : 0u);
      return true;
    }
  }
  const Binary b = Decompose(value);
  result = 0;
  if (b.mantissa == 0) return true;
  if (place <= 0 && -place < 19) {
    // In 64 bits when they are enough, as for every value the game prints.
    const auto power = static_cast<std::uint64_t>(kPowersOfTen[static_cast<std::size_t>(-place)]);
    if (std::bit_width(b.mantissa) + std::bit_width(power) <= 63) {
      const std::uint64_t scaled = b.mantissa * power;
      if (b.exponent >= 0) {
        if (std::bit_width(scaled) + b.exponent <= 63) {
          result = scaled << b.exponent;
          return true;
        }
      } else {
        const int k = -b.exponent;
        if (k >= 64) return true;  // below 2^63, less than half of 2^64 or more
        result = (scaled >> k) + ((scaled >> (k - 1)) & 1);
        return true;
      }
    }
  }
  if (place <= 0) {
    const int t = -place;
    if (t >= static_cast<int>(kPowersOfTen.size())) return false;
    const Wide power = kPowersOfTen[static_cast<std::size_t>(t)];
    if (std::bit_width(b.mantissa) + BitLength(power) > 127) return false;
    const Wide scaled = power * b.mantissa;  // |value| * 10^t * 2^-exponent
    if (b.exponent >= 0) {
      if (BitLength(scaled) + b.exponent > 127) return false;
      result = scaled << b.exponent;
      return true;
    }
    const int k = -b.exponent;
    // Below 2^127, the scaled value is less than half of 2^128 or more.
    if (k >= 128) return true;
    result = (scaled >> k) + ((scaled >> (k - 1)) & 1);
    return true;
  }
  if (place >= static_cast<int>(kPowersOfTen.size())) return false;
  Wide whole = b.mantissa;
  Wide divisor = kPowersOfTen[static_cast<std::size_t>(place)];
  if (b.exponent >= 0) {
    if (std::bit_width(b.mantissa) + b.exponent > 127) return false;
    whole <<= b.exponent;
  } else {
    if (BitLength(divisor) - b.exponent > 127) return false;
    divisor <<= -b.exponent;
  }
  result = DivideHalfUp(whole, divisor);
  return true;
}

namespace {

constexpr std::array<char, 200> MakeDigitPairs() {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

constexpr std::array<std::uint64_t, 20> MakeSmallPowersOfTen() {
  std::array<std::uint64_t, 20> powers{};
  for (std::size_t i = 0; i < powers.size(); ++i)
    powers[i] = static_cast<std::uint64_t>(kPowersOfTen[i]);
  return powers;
}
constexpr std::array<std::uint64_t, 20> kSmallPowersOfTen = MakeSmallPowersOfTen();

// Below 10,000 (in fact below 43,699) a number's hundreds are a multiply and
// a shift.
constexpr std::uint32_t Hundreds(std::uint32_t below10000) {
  return (below10000 * 5243) >> 19;
}
static_assert(Hundreds(9999) == 99 && Hundreds(100) == 1 && Hundreds(99) == 0);

// The digits of a non-zero 64-bit number, written from the right four at a
// time (one division for four digits), then the last one to four.
int SmallDigits(std::uint64_t value, char* out) {
  // The count is `estimate` or one more.
  const auto estimate = static_cast<std::size_t>((std::bit_width(value) * 1233) >> 12);
  const int count = static_cast<int>(estimate) + (value >= kSmallPowersOfTen[estimate] ? 1 : 0);
  char* p = out + count;
  while (value >= 10000) {
    const std::uint64_t rest = value / 10000;
    const auto four = static_cast<std::uint32_t>(value - rest * 10000);
    const std::uint32_t high = Hundreds(four);
    p -= 4;
    std::memcpy(p, kDigitPairs.data() + 2 * high, 2);
    std::memcpy(p + 2, kDigitPairs.data() + 2 * (four - high * 100), 2);
    value = rest;
  }
  if (value >= 100) {
    const auto three = static_cast<std::uint32_t>(value);
    const std::uint32_t high = Hundreds(three);
    p -= 2;
    std::memcpy(p, kDigitPairs.data() + 2 * (three - high * 100), 2);
    value = high;
  }
  if (value >= 10) {
    std::memcpy(p - 2, kDigitPairs.data() + 2 * value, 2);
  } else {
    p[-1] = static_cast<char>('0' + value);
  }
  return count;
}

}  // namespace

int WholeDigits(Wide value, char* out) {
  if (value == 0) return 0;
  if ((value >> 64) == 0) return SmallDigits(static_cast<std::uint64_t>(value), out);
  constexpr std::uint64_t kNineteen = 10000000000000000000ull;  // 10^19
  const int head = WholeDigits(value / kNineteen, out);
  char* tail = out + head;
  std::memset(tail, '0', 19);
  const auto low = static_cast<std::uint64_t>(value % kNineteen);
  char digits[20];
  const int n = static_cast<int>(std::to_chars(digits, digits + 20, low).ptr - digits);
  std::memcpy(tail + 19 - n, digits, static_cast<std::size_t>(n));
  return head + 19;
}

namespace {

void StripTrailingZeros(Decimal& number) {
  while (number.count > 0 && number.digits[static_cast<std::size_t>(number.count - 1)] == '0')
    --number.count;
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
      const std::uint64_t limb = limbs_[static_cast<std::size_t>(i)];
      limbs_[static_cast<std::size_t>(i)] = 0;
      limbs_[static_cast<std::size_t>(i + whole)] |= part == 0 ? limb : limb << part;
      if (part != 0) limbs_[static_cast<std::size_t>(i + whole + 1)] |= limb >> (64 - part);
    }
    used_ += whole + 1;
    Trim();
    return true;
  }
  bool Multiply(std::uint64_t factor) {
    Wide carry = 0;
    for (int i = 0; i < used_; ++i) {
      auto& limb = limbs_[static_cast<std::size_t>(i)];
      const Wide product = static_cast<Wide>(limb) * factor + carry;
      limb = static_cast<std::uint64_t>(product);
      carry = product >> 64;
    }
    if (carry == 0) return true;
    if (used_ == kLimbs) return false;
    limbs_[static_cast<std::size_t>(used_++)] = static_cast<std::uint64_t>(carry);
    return true;
  }
  // Divides by a divisor below 2^32 and returns the remainder.
  std::uint64_t Divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = used_ - 1; i >= 0; --i) {
      auto& limb = limbs_[static_cast<std::size_t>(i)];
      // Two 32-bit halves keep every division within 64 bits.
      const std::uint64_t high = (remainder << 32) | (limb >> 32);
      const std::uint64_t q1 = high / divisor;
      remainder = high % divisor;
      const std::uint64_t low = (remainder << 32) | (limb & 0xffffffffu);
      const std::uint64_t q0 = low / divisor;
      remainder = low % divisor;
      limb = (q1 << 32) | q0;
    }
    Trim();
    return remainder;
  }
  // The decimal digits without leading zeros; returns their count.
  int Digits(char* out) {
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
    std::memcpy(out, p, static_cast<std::size_t>(end - p));
    return static_cast<int>(end - p);
  }

 private:
  void Trim() {
    while (used_ > 0 && limbs_[static_cast<std::size_t>(used_ - 1)] == 0) --used_;
  }
  static constexpr int kLimbs = 8;
  std::array<std::uint64_t, kLimbs> limbs_{};
  int used_ = 1;
};

// The exact expansion without printf for every value whose lowest bit stands
// at most 190 places after the point and whose size is below 2^512: a value
// m * 2^-k equals m * 5^k / 10^k, and m * 2^j is a whole number.
bool MultiWordExactDecimal(double value, Decimal& result) {
  const Binary b = Decompose(value);
  if (b.exponent < -190) return false;
  BigWhole whole(b.mantissa);
  int places = 0;
  if (b.exponent >= 0) {
    if (!whole.ShiftLeft(b.exponent)) return false;
  } else {
    places = -b.exponent;
    constexpr std::uint64_t kFivePower27 = 7450580596923828125ull;
    int left = places;
    for (; left >= 27; left -= 27)
      if (!whole.Multiply(kFivePower27)) return false;
    std::uint64_t rest = 1;
    for (; left > 0; --left) rest *= 5;
    if (!whole.Multiply(rest)) return false;
  }
  result.count = whole.Digits(result.digits.data());
  result.exponent = result.count - 1 - places;
  StripTrailingZeros(result);
  return true;
}

// Adds one unit of the last digit; trailing nines become zeros and are dropped.
void IncrementLastDigit(Decimal& number) {
  while (number.count > 0 && number.digits[static_cast<std::size_t>(number.count - 1)] == '9')
    --number.count;
  if (number.count == 0) {
    number.digits[0] = '1';
    number.count = 1;
    number.exponent += 1;
  } else {
    ++number.digits[static_cast<std::size_t>(number.count - 1)];
  }
}

}  // namespace

void ExactDecimal(double value, Decimal& result) {
  result.count = 0;
  result.exponent = 0;
  value = std::fabs(value);
  if (value == 0 || !std::isfinite(value)) return;
  if (MultiWordExactDecimal(value, result)) return;

  // value = mantissa * 2^(binaryExponent - 53) with a 53-bit whole mantissa.
  // Its lowest set bit stands at 2^lowBit; the exact decimal expansion then has
  // max(0, -lowBit) decimals and its first digit at 10^k with k < binaryExponent
  // * log10(2). So printing that many digits with %e is exact: the digits after
  // them are all zero, and printf's own rounding never comes into play.
  int binaryExponent = 0;
  std::frexp(value, &binaryExponent);
  const int lowBit = Decompose(value).exponent;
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
  if (e == nullptr) return;  // cannot happen for a finite value
  for (const char* p = buffer; p < e && result.count < static_cast<int>(result.digits.size());
       ++p) {
    if (*p >= '0' && *p <= '9') result.digits[static_cast<std::size_t>(result.count++)] = *p;
  }
  result.exponent = std::atoi(e + 1);
  StripTrailingZeros(result);
}

void RoundToSignificant(Decimal& number, int count) {
  if (count < 1) count = 1;
  if (number.count <= count) return;
  const bool up = number.digits[static_cast<std::size_t>(count)] >= '5';
  number.count = count;
  if (up) IncrementLastDigit(number);
  StripTrailingZeros(number);
}

void RoundToPlace(Decimal& number, int lowest) {
  if (number.count == 0) return;
  const long long keep = static_cast<long long>(number.exponent) - lowest + 1;
  if (keep >= number.count) return;
  if (keep < 0) {
    number.count = 0;
    number.exponent = 0;
    return;
  }
  if (keep == 0) {
    // Only the first dropped digit, one place below 10^lowest, decides.
    if (number.digits[0] >= '5') {
      number.digits[0] = '1';
      number.count = 1;
      number.exponent = lowest;
    } else {
      number.count = 0;
      number.exponent = 0;
    }
    return;
  }
  RoundToSignificant(number, static_cast<int>(keep));
}

void RoundedSignificant(double value, int significant, Decimal& result) {
  result.count = 0;
  result.exponent = 0;
  value = std::fabs(value);
  if (value == 0) return;
  const Binary b = Decompose(value);
  const Wide limit = kPowersOfTen[static_cast<std::size_t>(significant)];
  // A whole number of at most `significant` digits is its own rounding.
  if (b.exponent >= 0 && std::bit_width(b.mantissa) + b.exponent <= 63) {
    const std::uint64_t whole = b.mantissa << b.exponent;
    if (whole < limit) {
      result.count = SmallDigits(whole, result.digits.data());
      result.exponent = result.count - 1;
      StripTrailingZeros(result);
      return;
    }
  }
  // 2^top <= value < 2^(top+1), so the first digit stands at 10^first or
  // 10^(first+1): floor(top * log10(2)) is exact in this form for |top| < 1200.
  const int top = b.exponent + std::bit_width(b.mantissa) - 1;
  const int first = (top * 78913) >> 18;
  int place = first - significant + 1;
  Wide rounded = 0;
  bool fast = RoundAtPlace(value, place, rounded);
  if (fast && rounded >= limit) {
    // One digit more than asked for: the first digit is one place higher,
    // or the rounding carried into a new digit; rounding one place higher
    // gives the right digits in both cases. It cannot carry again, as the
    // value is below 2^(top+1), less than a fifth of the next power of ten.
    ++place;
    fast = RoundAtPlace(value, place, rounded);
  }
  if (!fast) {
    ExactDecimal(value, result);
    RoundToSignificant(result, significant);
    return;
  }
  result.count = WholeDigits(rounded, result.digits.data());
  result.exponent = place + result.count - 1;
  StripTrailingZeros(result);
}

}  // namespace console::detail
