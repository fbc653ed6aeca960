#include "console/reference_format.hpp"

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "console/double_from_chars.hpp"

namespace reference {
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
  // std::from_chars, also where the library lacks it for doubles (the web build).
  const auto [end, error] =
      console::DoubleFromChars(clean.data(), clean.data() + clean.size(), magnitude);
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

}  // namespace reference

namespace reference {
namespace {

// One field of a picture. The picture is treated as bytes: every character
// that is not part of a field (codes 128 and above included) is a literal.
struct Field {
  enum class Kind { None, Number, Text } kind = Kind::None;
  std::size_t length = 0;  // characters of the picture the field takes
  // Number fields:
  int width = 0;     // positions: "#", "," and "." each count one
  int decimals = 0;  // "#" after the point
  bool point = false;
  bool commas = false;
};

bool At(std::string_view picture, std::size_t i, char c) {
  return i < picture.size() && picture[i] == c;
}

// The field starting at position `start`, or Kind::None when the character
// there is a literal.
//  - numeric: "#" or ".#" starts it; then "#"s, "," between digit positions
//    left of the point (a run of commas must be followed by "#" or ".#",
//    otherwise it is a literal after the field), an optional "." followed by
//    "#"s. A "." not followed by "#" is a literal ("No. of").
//  - text: "\" blanks "\".
Field FieldAt(std::string_view picture, std::size_t start) {
  Field field;
  std::size_t i = start;
  const bool pointFirst = At(picture, i, '.') && At(picture, i + 1, '#');
  if (At(picture, i, '#') || pointFirst) {
    field.kind = Field::Kind::Number;
    int hashes = 0;
    int commaCount = 0;
    while (i < picture.size()) {
      if (picture[i] == '#') {
        ++hashes;
        ++i;
      } else if (picture[i] == ',' && hashes > 0) {
        std::size_t j = i;
        while (At(picture, j, ',')) ++j;
        if (!(At(picture, j, '#') || (At(picture, j, '.') && At(picture, j + 1, '#')))) break;
        commaCount += static_cast<int>(j - i);
        i = j;
      } else {
        break;
      }
    }
    if (At(picture, i, '.') && At(picture, i + 1, '#')) {
      field.point = true;
      ++i;
      while (At(picture, i, '#')) {
        ++field.decimals;
        ++i;
      }
    }
    field.commas = commaCount > 0;
    field.width = hashes + commaCount + (field.point ? 1 : 0) + field.decimals;
    field.length = i - start;
    return field;
  }
  if (At(picture, i, '\\')) {
    std::size_t j = i + 1;
    while (At(picture, j, ' ')) ++j;
    if (At(picture, j, '\\')) {
      field.kind = Field::Kind::Text;
      field.length = j - start + 1;
      field.width = static_cast<int>(field.length);
    }
  }
  return field;
}

std::string WithSeparators(const std::string& digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string FormatNumberField(double value, const Field& field) {
  const auto width = static_cast<std::size_t>(field.width);
  if (!std::isfinite(value)) {
    // Never produced by the game; shown as an overflowing field.
    return std::isnan(value) ? "%NaN" : (value < 0 ? "%-Inf" : "%Inf");
  }
  const bool negative = value < 0;

  // Rounded half up on the exact stored value.
  detail::Decimal number = detail::ExactDecimal(value);
  detail::RoundToPlace(number, -field.decimals);

  std::string whole;  // digits before the point, without leading zeros
  std::string fraction(static_cast<std::size_t>(field.decimals), '0');
  if (!number.digits.empty()) {
    const int first = number.exponent;
    const int count = static_cast<int>(number.digits.size());
    for (int place = first; place >= 0; --place) {
      const int index = first - place;
      whole += index < count ? number.digits[static_cast<std::size_t>(index)] : '0';
    }
    for (int j = 1; j <= field.decimals; ++j) {
      const int index = first + j;  // place -j
      if (index >= 0 && index < count)
        fraction[static_cast<std::size_t>(j - 1)] = number.digits[static_cast<std::size_t>(index)];
    }
  }
  if (field.commas) whole = WithSeparators(whole);

  std::string body = negative ? "-" : "";
  if (whole.empty()) {
    // Below 1: without a point the field shows "0"; with a point the 0 before
    // it is shown only when a position is free for it.
    const std::size_t needed = body.size() + (field.point ? 1 + fraction.size() : 0);
    if (!field.point || needed < width) whole = "0";
  }
  body += whole;
  if (field.point) {
    body += '.';
    body += fraction;
  }

  if (body.size() <= width) return std::string(width - body.size(), ' ') + body;
  if (body.size() - width <= 4) return "%" + body;
  // Far too wide: exponent notation with up to 7 significant digits, e.g.
  // "%1.234568E+15" or "%-2E+20".
  std::string text = detail::FloatingText(value, 7, 'E', true);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return "%" + text;
}

std::string FormatTextField(const std::string& text, const Field& field) {
  const auto width = static_cast<std::size_t>(field.width);
  if (text.size() >= width) return text.substr(0, width);
  return text + std::string(width - text.size(), ' ');
}

}  // namespace

// Mismatched values do not stop the printing: a number in a text field shows
// its plain text (NumberToText), a text in a numeric field shows the number
// TextToNumber reads from it.
std::string FormatPicture(std::string_view picture, const std::vector<Value>& values) {
  std::string out;
  out.reserve(picture.size() + 8);
  std::size_t next = 0;  // the next value
  std::size_t i = 0;
  bool anyField = false;
  while (true) {
    if (i >= picture.size()) {
      // End of the picture: start again while values remain. A picture
      // without any field is printed once.
      if (next >= values.size() || !anyField) break;
      i = 0;
      continue;
    }
    const Field field = FieldAt(picture, i);
    if (field.kind == Field::Kind::None) {
      out += picture[i++];
      continue;
    }
    anyField = true;
    if (next >= values.size()) break;  // the values ran out: stop at this field
    const Value& value = values[next++];
    if (field.kind == Field::Kind::Number) {
      out += FormatNumberField(value.isText ? TextToNumber(value.text) : value.number, field);
    } else {
      out += FormatTextField(value.isText ? value.text : NumberToText(value.number), field);
    }
    i += field.length;
  }
  return out;
}

}  // namespace reference
