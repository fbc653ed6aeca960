#include "console/picture_cache.hpp"

#include <array>

#include "console/short_bytes.hpp"

namespace console::detail {
namespace {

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

void Compile(const PictureText& picture, CompiledPicture& out) {
  out.text.clear();
  for (std::string_view piece : picture.pieces) out.text.append(piece);
  out.fields.clear();
  const std::string_view text = out.text;
  out.lowBytes = false;
  for (const char c : text) out.lowBytes = out.lowBytes || static_cast<unsigned char>(c) < 32;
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
  // Places of the pictures met, by a hash of where their pieces lie: 2^10
  // entries, so that the game's few hundred places seldom meet in one.
  static constexpr int kRecentBits = 10;
  static constexpr std::size_t kRecent = std::size_t{1} << kRecentBits;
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
      return SameBytes(text, data[0], size[0]) && SameBytes(text + size[0], data[1], size[1]) &&
             SameBytes(text + size[0] + size[1], data[2], size[2]);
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
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits));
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
          h = Mix(h, Load8(piece.data() + at));
        }
      } else if (n >= 4) {
        h = Mix(h, Load4(piece.data()) ^ std::uint64_t{Load4(piece.data() + n - 4)} << 32);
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
      if (!SameBytes(joined.data() + at, piece.data(), piece.size())) return false;
      at += piece.size();
    }
    return at == joined.size();
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::array<Recent, kRecent> recent_{};
  CompiledPicture spare_;
};

}  // namespace

const CompiledPicture& ReadPicture(const PictureText& picture) {
  thread_local PictureCache cache;
  return cache.Find(picture);
}

}  // namespace console::detail
