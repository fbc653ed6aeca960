#include "console/picture.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "console/exact_decimal.hpp"
#include "console/numbers.hpp"
#include "console/screen.hpp"
#include "console/short_bytes.hpp"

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

// A picture read once: each field with the literal run before it, and the
// literal run after the last field. Runs are places in the joined text.
struct Run {
  std::uint32_t begin = 0;
  std::uint32_t length = 0;
};
struct CompiledField {
  Run before;
  Field field;
};
struct CompiledPicture {
  std::string text;
  std::vector<CompiledField> fields;
  Run after;
  std::string_view RunText(Run run) const {
    return std::string_view(text).substr(run.begin, run.length);
  }
};

void Compile(const PictureText& picture, CompiledPicture& out) {
  out.text.clear();
  for (std::string_view piece : picture.pieces) out.text.append(piece);
  out.fields.clear();
  const std::string_view text = out.text;
  std::size_t i = 0;
  std::size_t literalStart = 0;
  while (i < text.size()) {
    const Field field = FieldAt(text, i);
    if (field.kind == Field::Kind::None) {
      ++i;
      continue;
    }
    out.fields.push_back(CompiledField{
        Run{static_cast<std::uint32_t>(literalStart), static_cast<std::uint32_t>(i - literalStart)},
        field});
    i += field.length;
    literalStart = i;
  }
  out.after = Run{static_cast<std::uint32_t>(literalStart),
                  static_cast<std::uint32_t>(text.size() - literalStart)};
}

// The pictures met so far on this thread, found by their text. Entries are
// never changed once made; when the table is full (far more pictures than the
// game has), a picture is read afresh into a spare entry.
class PictureCache {
 public:
  // A picture printed from the same place as last time (a literal, a
  // picture kept in the game state) is found by where its pieces lie, and its
  // text is still compared; any other picture by a hash of its text.
  const CompiledPicture& Find(const PictureText& picture) {
    Recent& recent = recent_[PlaceHash(picture)];
    if (recent.picture != nullptr && recent.LiesWhere(picture) && recent.StillHolds())
      return *recent.picture;
    const CompiledPicture* found = FindByText(picture);
    if (found != &spare_) recent.Remember(picture, found);
    return *found;
  }

 private:
  static constexpr std::size_t kSlots = 256;
  static constexpr std::size_t kRecent = 256;
  struct Slot {
    bool used = false;
    std::uint64_t hash = 0;
    CompiledPicture picture;
  };
  struct Recent {
    std::array<const char*, 3> data{};
    std::array<std::size_t, 3> size{};
    const CompiledPicture* picture = nullptr;

    bool LiesWhere(const PictureText& p) const {
      return data[0] == p.pieces[0].data() && data[1] == p.pieces[1].data() &&
             data[2] == p.pieces[2].data() && size[0] == p.pieces[0].size() &&
             size[1] == p.pieces[1].size() && size[2] == p.pieces[2].size();
    }
    // The pieces, of the same lengths as before, still read as the joined text.
    bool StillHolds() const {
      const char* text = picture->text.data();
      return detail::SameBytes(text, data[0], size[0]) &&
             detail::SameBytes(text + size[0], data[1], size[1]) &&
             detail::SameBytes(text + size[0] + size[1], data[2], size[2]);
    }
    void Remember(const PictureText& p, const CompiledPicture* found) {
      for (std::size_t i = 0; i < 3; ++i) {
        data[i] = p.pieces[i].data();
        size[i] = p.pieces[i].size();
      }
      picture = found;
    }
  };

  const CompiledPicture* FindByText(const PictureText& picture) {
    if (slots_.empty()) slots_.resize(kSlots);  // never resized again: entries stay put
    const std::uint64_t hash = Hash(picture);
    for (std::size_t probe = 0; probe < kSlots; ++probe) {
      Slot& slot = slots_[(hash + probe) & (kSlots - 1)];
      if (!slot.used) {
        if (used_ >= kSlots * 3 / 4) break;
        slot.used = true;
        slot.hash = hash;
        ++used_;
        Compile(picture, slot.picture);
        return &slot.picture;
      }
      if (slot.hash == hash && Holds(slot.picture.text, picture)) return &slot.picture;
    }
    Compile(picture, spare_);
    return &spare_;
  }

  static std::size_t PlaceHash(const PictureText& picture) {
    const auto& p = picture.pieces;
    const std::uint64_t h = (reinterpret_cast<std::uintptr_t>(p[0].data()) + p[0].size()) ^
                            (reinterpret_cast<std::uintptr_t>(p[1].data()) + p[1].size()) << 1 ^
                            (reinterpret_cast<std::uintptr_t>(p[2].data()) + p[2].size()) << 2;
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 56);
  }

  static std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }
  // From each piece's length and three of its words (first, middle, last):
  // pictures that agree in all of them are told apart by their full text.
  static std::uint64_t Hash(const PictureText& picture) {
    std::uint64_t h = 0;
    for (std::string_view piece : picture.pieces) {
      const std::size_t n = piece.size();
      h = Mix(h, n);
      if (n >= 8) {
        for (const std::size_t at : {std::size_t{0}, n / 2 - 4, n - 8}) {
          h = Mix(h, detail::Load8(piece.data() + at));
        }
      } else if (n >= 4) {
        h = Mix(h, detail::Load4(piece.data()) ^ std::uint64_t{detail::Load4(piece.data() + n - 4)}
                                                     << 32);
      } else {
        for (const char c : piece) h = Mix(h, static_cast<unsigned char>(c));
      }
    }
    return h;
  }
  static bool Holds(std::string_view joined, const PictureText& picture) {
    std::size_t at = 0;
    for (std::string_view piece : picture.pieces) {
      if (joined.size() - at < piece.size()) return false;
      if (!detail::SameBytes(joined.data() + at, piece.data(), piece.size())) return false;
      at += piece.size();
    }
    return at == joined.size();
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::array<Recent, kRecent> recent_{};
  CompiledPicture spare_;
};

const CompiledPicture& FindPicture(const PictureText& picture) {
  thread_local PictureCache cache;
  return cache.Find(picture);
}

// Where the characters go: a text or the screen model.
class TextOut {
 public:
  explicit TextOut(std::string& text) : text_(text) {}
  void Add(std::string_view s) { text_.append(s); }
  void Blanks(std::size_t n) { text_.append(n, ' '); }

 private:
  std::string& text_;
};

// Gathers the characters and hands them to the screen in one write (in
// several only for a picture far longer than a row).
class ScreenOut {
 public:
  explicit ScreenOut(Screen& screen) : screen_(screen) {}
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
  void Flush() {
    screen_.WriteRaw(std::string_view(buffer_, size_));
    size_ = 0;
  }

 private:
  static constexpr std::size_t kSize = 256;
  Screen& screen_;
  char buffer_[kSize];
  std::size_t size_ = 0;
};

// A body of digits built in place: sign, whole part (with separators), point
// and decimals. Large enough for any whole number of up to 39 digits with
// separators and 38 decimals.
struct Body {
  std::array<char, 128> chars;
  std::size_t size = 0;
  void Add(char c) { chars[size++] = c; }
  void Add(const char* from, std::size_t n) {
    detail::CopyBytes(chars.data() + size, from, n);
    size += n;
  }
  // A comma between groups of three, counted from the right.
  void AddWithSeparators(const char* digits, std::size_t n) {
    std::size_t group = n % 3 == 0 ? 3 : n % 3;
    Add(digits, group);
    for (std::size_t i = group; i < n; i += 3) {
      char* at = chars.data() + size;
      at[0] = ',';
      at[1] = digits[i];
      at[2] = digits[i + 1];
      at[3] = digits[i + 2];
      size += 4;
    }
  }
  std::string_view view() const { return {chars.data(), size}; }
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
  Body body;
  if (negative) body.Add('-');
  if (count > decimals) {
    if (field.commas) {
      body.AddWithSeparators(digits, count - decimals);
    } else {
      body.Add(digits, count - decimals);
    }
  } else if (ShowsLeadingZero(field, negative)) {
    body.Add('0');
  }
  if (field.point) {
    body.Add('.');
    if (count >= decimals) {
      body.Add(digits + count - decimals, decimals);
    } else {
      for (std::size_t i = count; i < decimals; ++i) body.Add('0');
      body.Add(digits, count);
    }
  }
  PlaceBody(value, body.view(), static_cast<std::size_t>(field.width), out);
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
    TextField(value.text, field, out);
  } else {
    TextField(detail::FloatingText(value.number, 16, 'D', false).view(), field, out);
  }
}

// A picture without any field is printed once; otherwise it starts again
// while values remain, and printing stops at the first field without one.
template <class Out>
void Render(const CompiledPicture& picture, PictureValues values, Out& out) {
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
  Render(FindPicture(picture), values, out);
  return text;
}

void WritePicture(Screen& screen, const PictureText& picture, PictureValues values) {
  ScreenOut out(screen);
  Render(FindPicture(picture), values, out);
  out.Flush();
}

}  // namespace console
