#include "console/picture.hpp"

#include <cmath>
#include <cstddef>

#include "console/exact_decimal.hpp"
#include "console/numbers.hpp"

namespace console {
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
std::string FormatPicture(std::string_view picture, const std::vector<PictureValue>& values) {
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
    const PictureValue& value = values[next++];
    if (field.kind == Field::Kind::Number) {
      out += FormatNumberField(value.isText ? TextToNumber(value.text) : value.number, field);
    } else {
      out += FormatTextField(value.isText ? value.text : NumberToText(value.number), field);
    }
    i += field.length;
  }
  return out;
}

}  // namespace console
