#include "console/screen.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "console/short_bytes.hpp"

// On x86-64 sixteen characters go into their cells with three byte shuffles
// (SSSE3, which nearly every x86-64 processor has; the program asks the
// processor once and otherwise stays with the word stores below).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define IH_SHUFFLED_CELLS 1
#endif

namespace console {

namespace {

static_assert(sizeof(platform::Cell) == 3, "a cell is three bytes: character, colours");

// The characters that act instead of being shown: 7, 10, 13 and 28 to 31.
constexpr bool IsControl(uint8_t ch) {
  return ch < 32 && ((0xF0002480u >> ch) & 1u) != 0;
}

// Whether a word holds a byte below 32 (a possible control character).
bool HasLowByte(std::uint64_t word) {
  return ((word - 0x2020202020202020ull) & ~word & 0x8080808080808080ull) != 0;
}

// How many characters from the start are shown ones. Eight at a time first
// (the last eight may overlap those before), then one by one from the first
// word that holds a byte below 32.
std::size_t ShownRun(const uint8_t* text, std::size_t count) {
  std::size_t i = 0;
#ifdef IH_SHUFFLED_CELLS
  // Sixteen at a time (SSE2, which every x86-64 processor has): a byte is 32
  // or more when it is the larger of itself and 32.
  if (count >= 16) {
    const __m128i space = _mm_set1_epi8(' ');
    const auto shown = [space](const uint8_t* at) {
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(t, space), t)));
    };
    std::size_t low = count;  // the first byte below 32
    for (; i + 16 <= count; i += 16) {
      const unsigned mask = shown(text + i);
      if (mask != 0xFFFFu) {
        low = i + static_cast<std::size_t>(std::countr_zero(~mask));
        break;
      }
    }
    if (low == count && i < count) {
      // The last 16 overlap those before, which are all shown.
      const unsigned mask = shown(text + count - 16);
      if (mask != 0xFFFFu) low = count - 16 + static_cast<std::size_t>(std::countr_zero(~mask));
    }
    i = low;
    while (i < count && !IsControl(text[i])) ++i;
    return i;
  }
#endif
  if (count >= 8) {
    for (; i + 8 <= count; i += 8)
      if (HasLowByte(detail::Load8(text + i))) break;
    if (i + 8 > count && !HasLowByte(detail::Load8(text + count - 8))) return count;
  }
  while (i < count && !IsControl(text[i])) ++i;
  return i;
}

// Eight cells of one character and colours as three little-endian words (24
// bytes: character, foreground, background, eight times).
// A word's bytes 0, 3 and 6, its bytes 1, 4 and 7, and its bytes 2 and 5.
inline std::array<std::uint64_t, 3> EightCells(std::uint64_t ch, std::uint64_t fg,
                                               std::uint64_t bg) {
  constexpr std::uint64_t k036 = 0x0001000001000001ull;
  constexpr std::uint64_t k147 = 0x0100000100000100ull;
  constexpr std::uint64_t k25 = 0x0000010000010000ull;
  return {ch * k036 | fg * k147 | bg * k25, bg * k036 | ch * k147 | fg * k25,
          fg * k036 | bg * k147 | ch * k25};
}

// count copies of a cell from `at` on, eight cells to three stores.
void FillCells(unsigned char* at, std::size_t count, platform::Cell cell) {
#ifdef IH_SHUFFLED_CELLS
  // Sixteen cells to three 16-byte stores.
  unsigned char sixteen[48];
  const auto words = EightCells(cell.ch, cell.fg, cell.bg);
  for (std::size_t w = 0; w < 6; ++w) detail::Store8(sixteen + 8 * w, words[w % 3]);
  std::size_t i = 0;
  if (count >= 16) {
    const auto* from = reinterpret_cast<const __m128i*>(sixteen);
    const __m128i a = _mm_loadu_si128(from);
    const __m128i b = _mm_loadu_si128(from + 1);
    const __m128i c = _mm_loadu_si128(from + 2);
    for (; i + 16 <= count; i += 16) {
      auto* out = reinterpret_cast<__m128i*>(at + 3 * i);
      _mm_storeu_si128(out, a);
      _mm_storeu_si128(out + 1, b);
      _mm_storeu_si128(out + 2, c);
    }
  }
  detail::CopyBytes(at + 3 * i, sixteen, 3 * (count - i));
#else
  unsigned char eight[24];
  const auto words = EightCells(cell.ch, cell.fg, cell.bg);
  for (std::size_t w = 0; w < 3; ++w) detail::Store8(eight + 8 * w, words[w]);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) detail::CopyBytes(at + 3 * i, eight, 24);
  detail::CopyBytes(at + 3 * i, eight, 3 * (count - i));
#endif
}

#ifdef IH_SHUFFLED_CELLS
bool ProcessorShuffles() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}
// Read before main; a screen written to before then takes the word stores.
const bool kProcessorShuffles = ProcessorShuffles();

// count (8 or more) characters into cells, 16 at a time: each 16 become 48
// bytes, the characters shuffled to every third byte and the colours laid in
// between. The last 16 may overlap those before, writing the same cells again;
// fewer than 16 go as two eights.
__attribute__((target("ssse3"))) void ShuffleText(unsigned char* at, const uint8_t* text,
                                                  std::size_t count, uint8_t fg, uint8_t bg) {
  constexpr char z = -1;  // a shuffle index that gives a zero byte
  const __m128i chars0 = _mm_setr_epi8(0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z, z, 5);
  const __m128i chars1 = _mm_setr_epi8(z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z, 10, z);
  const __m128i chars2 = _mm_setr_epi8(z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15, z, z);
  // Byte 0 a zero, 1 the foreground, 2 the background, spread over each third.
  const __m128i colours =
      _mm_cvtsi32_si128(static_cast<int>(std::uint32_t{fg} << 8 | std::uint32_t{bg} << 16));
  const __m128i colours0 =
      _mm_shuffle_epi8(colours, _mm_setr_epi8(0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0));
  const __m128i colours1 =
      _mm_shuffle_epi8(colours, _mm_setr_epi8(1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1));
  const __m128i colours2 =
      _mm_shuffle_epi8(colours, _mm_setr_epi8(2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2));
  if (count < 16) {
    // Eight and eight more, which may overlap: 24 bytes each.
    for (const std::size_t i : {std::size_t{0}, count - 8}) {
      const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + i));
      auto* out = reinterpret_cast<__m128i*>(at + 3 * i);
      _mm_storeu_si128(out, _mm_or_si128(_mm_shuffle_epi8(t, chars0), colours0));
      _mm_storel_epi64(out + 1, _mm_or_si128(_mm_shuffle_epi8(t, chars1), colours1));
    }
    return;
  }
  const __m128i* from = reinterpret_cast<const __m128i*>(text);
  auto* out = reinterpret_cast<__m128i*>(at);
  std::size_t i = 0;
  for (;;) {
    const __m128i t = _mm_loadu_si128(from);
    _mm_storeu_si128(out, _mm_or_si128(_mm_shuffle_epi8(t, chars0), colours0));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_shuffle_epi8(t, chars1), colours1));
    _mm_storeu_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(t, chars2), colours2));
    i += 16;
    if (i == count) return;
    // The next 16, or the last 16 when fewer are left.
    const std::size_t next = i + 16 <= count ? i : count - 16;
    from = reinterpret_cast<const __m128i*>(text + next);
    out = reinterpret_cast<__m128i*>(at + 3 * next);
    i = next;
  }
}
#endif

// Characters into cells in the given colours. On a little-endian machine each
// cell is one 4-byte store whose last byte lands on the next cell's
// character, which the next store then writes.
[[gnu::always_inline]] inline void CopyText(unsigned char* at, const uint8_t* text,
                                            std::size_t count, uint8_t fg, uint8_t bg) {
#ifdef IH_SHUFFLED_CELLS
  if (count >= 8 && kProcessorShuffles) {
    ShuffleText(at, text, count, fg, bg);
    return;
  }
#endif
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint32_t colours = std::uint32_t{fg} << 8 | std::uint32_t{bg} << 16;
    for (; i + 4 < count; i += 4) {
      detail::Store4(at + 3 * i, text[i] | colours);
      detail::Store4(at + 3 * i + 3, text[i + 1] | colours);
      detail::Store4(at + 3 * i + 6, text[i + 2] | colours);
      detail::Store4(at + 3 * i + 9, text[i + 3] | colours);
    }
    for (; i + 1 < count; ++i) detail::Store4(at + 3 * i, text[i] | colours);
  }
  for (; i < count; ++i) {
    const platform::Cell cell{text[i], fg, bg};
    std::memcpy(at + 3 * i, &cell, 3);
  }
}

}  // namespace

unsigned char* Screen::CellBytes(int row, int column) {
  return reinterpret_cast<unsigned char*>(frame_.cells.data()) +
         3 * (static_cast<std::size_t>(row - 1) * platform::kColumns +
              static_cast<std::size_t>(column - 1));
}

Screen::Screen() {
  for (auto& row : frame_.cells) row.fill(platform::Cell{' ', fg_, bg_});
  blankRows_ = kScrolledRows;
  blankFg_ = fg_;
  blankBg_ = bg_;
}

// Only the rows written since they were last blanked in these colours are
// blanked again: one row is filled, the others are copies of it.
void Screen::Clear() {
  if (!drawing_) return;
  constexpr std::size_t kRowBytes = 3 * platform::kColumns;
  if (fg_ != blankFg_ || bg_ != blankBg_) blankRows_ = 0;
  std::uint32_t dirty = ~blankRows_ & kScrolledRows;
  if (dirty != 0) {
    unsigned char* blank = CellBytes(std::countr_zero(dirty) + 1, 1);
    FillCells(blank, platform::kColumns, platform::Cell{' ', fg_, bg_});
    for (dirty &= dirty - 1; dirty != 0; dirty &= dirty - 1)
      std::memcpy(CellBytes(std::countr_zero(dirty) + 1, 1), blank, kRowBytes);
  }
  blankRows_ = kScrolledRows;
  blankFg_ = fg_;
  blankBg_ = bg_;
  MoveCursor(1, 1);
}

void Screen::ScrollUp() {
  blankRows_ = 0;
  std::copy(frame_.cells.begin() + 1, frame_.cells.begin() + kScrollBottom, frame_.cells.begin());
  frame_.cells[kScrollBottom - 1].fill(platform::Cell{' ', fg_, bg_});
}

void Screen::LineEnd() {
  if (!drawing_) return;
  pastEnd_ = false;
  column_ = 1;
  if (row_ >= kScrollBottom) {
    // Row 25 never scrolls: a line end there goes to row 24 like one on row 24.
    row_ = kScrollBottom;
    ScrollUp();
  } else {
    ++row_;
  }
}

void Screen::Write(uint8_t ch) {
  if (!drawing_) return;
  switch (ch) {
    case kBell:
      ++bells_;
      return;
    case kLineFeed:
    case kCarriageReturn:
      LineEnd();
      return;
    case kCursorRight:
      if (pastEnd_) return;
      if (column_ < platform::kColumns) {
        ++column_;
      } else if (row_ < kScrollBottom) {
        column_ = 1;
        ++row_;
      }
      return;
    case kCursorLeft:
      if (pastEnd_) {
        pastEnd_ = false;
        return;
      }
      if (column_ > 1) {
        --column_;
      } else if (row_ != 1 && row_ != platform::kRows) {
        column_ = platform::kColumns;
        --row_;
      }
      return;
    case kCursorUp:
      if (row_ != 1 && row_ != platform::kRows) --row_;
      return;
    case kCursorDown:
      if (row_ < kScrollBottom) ++row_;
      return;
    default:
      break;
  }
  if (pastEnd_) LineEnd();
  MarkWritten(row_);
  frame_.at(row_, column_) = platform::Cell{ch, fg_, bg_};
  if (column_ == platform::kColumns) {
    pastEnd_ = true;
  } else {
    ++column_;
  }
}

// Past n cells just written on a row that had `room` cells left from the cursor.
void Screen::Advance(std::size_t n, std::size_t room) {
  if (n == room) {
    column_ = platform::kColumns;
    pastEnd_ = true;
  } else {
    column_ += static_cast<int>(n);
  }
}

// Shown characters go into the row in runs, up to a control character or the
// row's end; control characters act one by one.
void Screen::WriteRaw(std::string_view text) {
  if (!drawing_) return;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  std::size_t left = text.size();
  while (left > 0) {
    if (IsControl(*p)) {
      Write(*p++);
      --left;
      continue;
    }
    if (pastEnd_) LineEnd();
    const auto room = static_cast<std::size_t>(platform::kColumns - column_ + 1);
    const std::size_t n = ShownRun(p, left < room ? left : room);
    MarkWritten(row_);
    CopyText(CellBytes(row_, column_), p, n, fg_, bg_);
    p += n;
    left -= n;
    Advance(n, room);
  }
}

void Screen::WriteShown(std::string_view text) {
  if (!drawing_) return;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  std::size_t left = text.size();
  while (left > 0) {
    if (pastEnd_) LineEnd();
    const auto room = static_cast<std::size_t>(platform::kColumns - column_ + 1);
    const std::size_t n = left < room ? left : room;
    MarkWritten(row_);
    CopyText(CellBytes(row_, column_), p, n, fg_, bg_);
    p += n;
    left -= n;
    Advance(n, room);
  }
}

void Screen::WriteRun(uint8_t ch, std::size_t count) {
  if (!drawing_) return;
  if (IsControl(ch)) {
    for (; count > 0; --count) Write(ch);
    return;
  }
  const platform::Cell shown{ch, fg_, bg_};
  while (count > 0) {
    if (pastEnd_) LineEnd();
    const auto room = static_cast<std::size_t>(platform::kColumns - column_ + 1);
    const std::size_t n = count < room ? count : room;
    MarkWritten(row_);
    FillCells(CellBytes(row_, column_), n, shown);
    count -= n;
    Advance(n, room);
  }
}

void Screen::FitItem(std::size_t length) {
  const int column = CursorColumn();
  if (length > static_cast<std::size_t>(81 - column) && column != 1) LineEnd();
}

void Screen::WriteItem(std::string_view text) {
  if (!drawing_) return;
  if (text.empty()) return;
  FitItem(text.size());
  WriteRaw(text);
}

void Screen::WriteJoinedItem(std::initializer_list<std::string_view> pieces) {
  if (!drawing_) return;
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  if (length == 0) return;
  FitItem(length);
  for (std::string_view piece : pieces) WriteRaw(piece);
}

void Screen::WriteItemRun(uint8_t ch, std::size_t count) {
  if (!drawing_) return;
  if (count == 0) return;
  FitItem(count);
  WriteRun(ch, count);
}

int Screen::TakeBells() {
  const int bells = bells_;
  bells_ = 0;
  return bells;
}

std::string Screen::RowText(int row) const {
  std::string text(platform::kColumns, ' ');
  for (int c = 1; c <= platform::kColumns; ++c)
    text[static_cast<size_t>(c - 1)] = static_cast<char>(frame_.at(row, c).ch);
  return text;
}

}  // namespace console
