#include "console/picture.hpp"

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/exact_decimal.hpp"
#include "console/numbers.hpp"
#include "console/picture_cache.hpp"
#include "console/screen.hpp"
#include "console/short_bytes.hpp"

namespace console {
namespace {

using detail::CompiledField;
using detail::CompiledPicture;
using detail::Field;

// Where the characters go: a text or the screen model.
class TextOut {
 public:
  explicit TextOut(std::string& text) : text_(text) {}
  void Add(std::string_view s) { text_.append(s); }
  void MayHoldControls() {}
  void Blanks(std::size_t n) { text_.append(n, ' '); }
  char* Extend(std::size_t n) {
    text_.resize(text_.size() + n);
    return text_.data() + text_.size() - n;
  }

 private:
  std::string& text_;
};

// Gathers the characters and hands them to the screen in one write (in
// several only for a picture far longer than a row). Numbers and blanks
// hold no control character: unless a text or the picture may bring one,
// the screen is told it need not look.
class ScreenOut {
 public:
  explicit ScreenOut(Screen& screen) : screen_(screen) {}
  void MayHoldControls() { controls_ = true; }
  void Add(std::string_view s) {
    if (s.size() > kSize - size_) {
      Flush();
      if (s.size() > kSize) {
        screen_.WriteRaw(s);
        return;
      }
    }
    detail::CopyBytes(buffer_ + size_, s.data(), s.size());
    size_ += s.size();
  }
  void Blanks(std::size_t n) {
    while (n > 0) {
      if (size_ == kSize) Flush();
      const std::size_t k = n < kSize - size_ ? n : kSize - size_;
      detail::FillBytes(buffer_ + size_, ' ', k);
      size_ += k;
      n -= k;
    }
  }
  // Room for n characters (at most the buffer's size), written by the caller.
  char* Extend(std::size_t n) {
    if (n > kSize - size_) Flush();
    size_ += n;
    return buffer_ + size_ - n;
  }
  void Flush() {
    const std::string_view text(buffer_, size_);
    if (controls_) {
      screen_.WriteRaw(text);
    } else {
      screen_.WriteShown(text);
    }
    size_ = 0;
  }

 private:
  static constexpr std::size_t kSize = 256;
  Screen& screen_;
  bool controls_ = false;
  char buffer_[kSize];
  std::size_t size_ = 0;
};

// Far too wide for the field: exponent notation with up to 7 significant
// digits, e.g. "%1.234568E+15" or "%-2E+20".
template <class Out>
void OverflowExponent(double value, Out& out) {
  const detail::ShortText text = detail::FloatingText(value, 7, 'E', true);
  std::string_view shown = text.view();
  if (!shown.empty() && shown[0] == ' ') shown.remove_prefix(1);
  out.Add("%");
  out.Add(shown);
}

// Right-aligned in the field; a body a little too wide widens the field
// behind a "%".
template <class Out>
void PlaceBody(double value, std::string_view body, std::size_t width, Out& out) {
  if (body.size() <= width) {
    out.Blanks(width - body.size());
    out.Add(body);
  } else if (body.size() - width <= 4) {
    out.Add("%");
    out.Add(body);
  } else {
    OverflowExponent(value, out);
  }
}

// The whole part below 1: without a point the field shows "0"; with a point
// the 0 before it is shown only when a position is free for it.
bool ShowsLeadingZero(const Field& field, bool negative) {
  const std::size_t needed = (negative ? 1 : 0) + (field.point ? 1 + field.decimals : 0);
  return !field.point || needed < static_cast<std::size_t>(field.width);
}

// The multi-word path, for values whose rounded digits do not fit 127 bits.
template <class Out>
void WideNumberField(double value, const Field& field, Out& out) {
  const bool negative = value < 0;
  detail::Decimal number;
  detail::ExactDecimal(value, number);
  detail::RoundToPlace(number, -field.decimals);

  std::string whole;  // digits before the point, without leading zeros
  std::string fraction(static_cast<std::size_t>(field.decimals), '0');
  if (number.count > 0) {
    const int first = number.exponent;
    const int count = number.count;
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
  std::string body = negative ? "-" : "";
  if (whole.empty()) {
    if (ShowsLeadingZero(field, negative)) body += '0';
  } else if (field.commas) {
    for (std::size_t i = 0; i < whole.size(); ++i) {
      if (i > 0 && (whole.size() - i) % 3 == 0) body += ',';
      body += whole[i];
    }
  } else {
    body += whole;
  }
  if (field.point) {
    body += '.';
    body += fraction;
  }
  PlaceBody(value, body, static_cast<std::size_t>(field.width), out);
}

template <class Out>
void NumberField(double value, const Field& field, Out& out) {
  if (!std::isfinite(value)) {
    // Never produced by the game; shown as an overflowing field.
    out.Add(std::isnan(value) ? "%NaN" : (value < 0 ? "%-Inf" : "%Inf"));
    return;
  }
  const bool negative = value < 0;
  const auto decimals = static_cast<std::size_t>(field.decimals);
  // Rounded half up on the exact stored value: |value| * 10^decimals.
  detail::Wide scaled = 0;
  if (!detail::RoundAtPlace(value, -field.decimals, scaled)) {
    // 2^100 and more has at least 31 digits before the point, more than four
    // positions beyond any field of up to 26.
    if (std::fabs(value) >= 0x1p100 && field.width <= 26) {
      OverflowExponent(value, out);
    } else {
      WideNumberField(value, field, out);
    }
    return;
  }
  char digits[40];
  const auto count = static_cast<std::size_t>(detail::WholeDigits(scaled, digits));
  // The body's length first: the sign, the whole part with its separators
  // (or a lone 0), the point and the decimals.
  const std::size_t whole = count > decimals ? count - decimals : 0;
  const std::size_t separators = field.commas && whole > 3 ? (whole - 1) / 3 : 0;
  const bool zero = whole == 0 && ShowsLeadingZero(field, negative);
  const std::size_t length =
      (negative ? 1 : 0) + whole + separators + (zero ? 1 : 0) + (field.point ? 1 + decimals : 0);
  const auto width = static_cast<std::size_t>(field.width);
  if (length <= width) {
    out.Blanks(width - length);
  } else if (length - width <= 4) {
    out.Add("%");
  } else {
    OverflowExponent(value, out);
    return;
  }
  char* p = out.Extend(length);
  if (negative) *p++ = '-';
  if (zero) *p++ = '0';
  // A comma between groups of three, counted from the right.
  const std::size_t first = separators > 0 ? whole - 3 * separators : whole;
  detail::CopyBytes(p, digits, first);
  p += first;
  for (std::size_t i = first; i < whole; i += 3) {
    p[0] = ',';
    p[1] = digits[i];
    p[2] = digits[i + 1];
    p[3] = digits[i + 2];
    p += 4;
  }
  if (field.point) {
    *p++ = '.';
    if (count >= decimals) {
      detail::CopyBytes(p, digits + count - decimals, decimals);
    } else {
      detail::FillBytes(p, '0', decimals - count);
      detail::CopyBytes(p + decimals - count, digits, count);
    }
  }
}

template <class Out>
void TextField(std::string_view text, const Field& field, Out& out) {
  const auto width = static_cast<std::size_t>(field.width);
  if (text.size() >= width) {
    out.Add(text.substr(0, width));
  } else {
    out.Add(text);
    out.Blanks(width - text.size());
  }
}

// Mismatched values do not stop the printing: a number in a text field shows
// its plain text (NumberToText), a text in a numeric field shows the number
// TextToNumber reads from it.
template <class Out>
void FieldValue(const PictureValue& value, const Field& field, Out& out) {
  if (field.kind == Field::Kind::Number) {
    NumberField(value.isText ? TextToNumber(value.text) : value.number, field, out);
  } else if (value.isText) {
    out.MayHoldControls();
    TextField(value.text, field, out);
  } else {
    TextField(detail::FloatingText(value.number, 16, 'D', false).view(), field, out);
  }
}

// A picture without any field is printed once; otherwise it starts again
// while values remain, and printing stops at the first field without one.
template <class Out>
void Render(const CompiledPicture& picture, PictureValues values, Out& out) {
  if (picture.lowBytes) out.MayHoldControls();
  if (picture.fields.empty()) {
    out.Add(picture.text);
    return;
  }
  std::size_t next = 0;
  for (;;) {
    for (const CompiledField& f : picture.fields) {
      out.Add(picture.RunText(f.before));
      if (next >= values.size()) return;
      FieldValue(values[next++], f.field, out);
    }
    out.Add(picture.RunText(picture.after));
    if (next >= values.size()) return;
  }
}

}  // namespace

std::string FormatPicture(const PictureText& picture, PictureValues values) {
  std::string text;
  TextOut out(text);
  Render(detail::ReadPicture(picture), values, out);
  return text;
}

void WritePicture(Screen& screen, const PictureText& picture, PictureValues values) {
  ScreenOut out(screen);
  Render(detail::ReadPicture(picture), values, out);
  out.Flush();
}

}  // namespace console
