#include "console/screen.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "console/short_bytes.hpp"

namespace console {

namespace {

constexpr int kScrollBottom = 24;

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
  unsigned char eight[24];
  const auto words = EightCells(cell.ch, cell.fg, cell.bg);
  for (std::size_t w = 0; w < 3; ++w) detail::Store8(eight + 8 * w, words[w]);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) detail::CopyBytes(at + 3 * i, eight, 24);
  detail::CopyBytes(at + 3 * i, eight, 3 * (count - i));
}

// Characters into cells in the given colours. On a little-endian machine each
// cell is one 4-byte store whose last byte lands on the next cell's
// character, which the next store then writes.
void CopyText(unsigned char* at, const uint8_t* text, std::size_t count, uint8_t fg, uint8_t bg) {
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

void Screen::SetColor(int foreground, int background) {
  fg_ = static_cast<uint8_t>(foreground & 31);
  bg_ = static_cast<uint8_t>(background & 7);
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

void Screen::MoveCursor(int row, int column) {
  if (!drawing_) return;
  row_ = row < 1 ? 1 : (row > platform::kRows ? platform::kRows : row);
  column_ = column < 1 ? 1 : (column > platform::kColumns ? platform::kColumns : column);
  pastEnd_ = false;
}

int Screen::CursorRow() const {
  if (!pastEnd_) return row_;
  return row_ >= kScrollBottom ? kScrollBottom : row_ + 1;
}

int Screen::CursorColumn() const {
  return pastEnd_ ? 1 : column_;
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
