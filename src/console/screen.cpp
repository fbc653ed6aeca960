/*
 * Turns text and control characters into coloured cells of an 80 by 25 frame, at a cursor that
 * moves on as they are written. The item writers first end the row when an item does not fit, then
 * pass it to the run writers, which fill a row piece by piece. Filling column 80 only sets
 * pastEnd_; the line end, and any scroll, waits for the next shown character. Each path that
 * writes cells outside a clear or scroll must call MarkWritten, because Clear skips rows still
 * marked blank.
 */
#include "console/screen.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "console/cell_stores.hpp"

namespace console {

namespace {

using detail::CopyText;
using detail::FillCells;
using detail::IsControl;
using detail::ShownRun;

}  // namespace

// Row and column count from 1 and a cell takes 3 bytes, so row 2, column 1 is at byte 240.
unsigned char* Screen::CellBytes(int row, int column) {
  return reinterpret_cast<unsigned char*>(frame_.cells.data()) +
         3 * (static_cast<std::size_t>(row - 1) * platform::kColumns +
              static_cast<std::size_t>(column - 1));
}

// A frame starts blank in the screen's first colours (a cell's own
// defaults), so there is nothing to fill.
Screen::Screen() {
  // The rows are marked blank below without being filled, which holds only while a default cell
  // equals a blank in the starting colours.
  static_assert(platform::Cell{} == platform::Cell{' ', 7, 0});
  blankRows_ = kScrolledRows;
  blankFg_ = fg_;
  blankBg_ = bg_;
}

// Only the rows written since they were last blanked in these colours are
// blanked again: one row is filled, the others are copies of it.
void Screen::Clear() {
  if (!drawing_) return;
  constexpr std::size_t kRowBytes = 3 * platform::kColumns;
  // Blanks carry their colours, so after a colour change no row counts as blank.
  if (fg_ != blankFg_ || bg_ != blankBg_) blankRows_ = 0;
  std::uint32_t dirty = ~blankRows_ & kScrolledRows;
  if (dirty != 0) {
    // The lowest set bit gives the row to fill. With rows 3 and 5 dirty (bits 2 and 4), row 3 is
    // filled and then copied to row 5.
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
  // The marks belong to row numbers whose contents now shift, so all are dropped; the next clear
  // then refills all 24 rows.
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
  // With drawing off even a bell is not counted.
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
      // While a line end is pending, moving right does nothing; at column 80 of rows 24 and 25 it
      // does nothing either.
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
        // Only the pending line end is cancelled: the cursor stays on column 80, and the next
        // character replaces the one just written there.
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
      // A pending line end survives moving up or down: pending on row 5, one up makes the next
      // character land on row 5, column 1.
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
    // This must come before room is worked out: column_ is still 80 here, so room would be 1 and
    // the last cell would be overwritten.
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
    // Control characters move the cursor or ring, so each repeat has to act by itself.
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

// At column 71 ten characters just fit; at column 72 they go to the next row. From column 1 a
// longer item is simply written and wraps. With a line end pending the column reads as 1, so the
// row is not ended twice.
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
  // The fit was settled for the whole length, so the pieces are written raw; a test for each could
  // break the item between them.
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
