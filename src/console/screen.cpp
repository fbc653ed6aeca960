#include "console/screen.hpp"

#include <algorithm>

namespace console {

namespace {
constexpr int kScrollBottom = 24;
}

Screen::Screen() {
  for (auto& row : frame_.cells) row.fill(platform::Cell{' ', fg_, bg_});
}

void Screen::SetColor(int foreground, int background) {
  fg_ = static_cast<uint8_t>(foreground & 31);
  bg_ = static_cast<uint8_t>(background & 7);
}

void Screen::Clear() {
  std::array<platform::Cell, platform::kColumns> blank;
  blank.fill(platform::Cell{' ', fg_, bg_});
  std::fill_n(frame_.cells.begin(), kScrollBottom, blank);
  MoveCursor(1, 1);
}

void Screen::MoveCursor(int row, int column) {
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
  std::copy(frame_.cells.begin() + 1, frame_.cells.begin() + kScrollBottom, frame_.cells.begin());
  frame_.cells[kScrollBottom - 1].fill(platform::Cell{' ', fg_, bg_});
}

void Screen::LineEnd() {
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
  frame_.at(row_, column_) = platform::Cell{ch, fg_, bg_};
  if (column_ == platform::kColumns) {
    pastEnd_ = true;
  } else {
    ++column_;
  }
}

namespace {
// The characters that act instead of being shown: 7, 10, 13 and 28 to 31.
constexpr bool IsControl(uint8_t ch) {
  return ch < 32 && ((0xF0002480u >> ch) & 1u) != 0;
}
}  // namespace

// Shown characters go into the row in runs, up to a control character or the
// row's end, with the cursor held in locals; control characters act one by one.
void Screen::WriteRaw(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    if (IsControl(*p)) {
      Write(*p++);
      continue;
    }
    if (pastEnd_) LineEnd();
    platform::Cell* cell = &frame_.at(row_, column_);
    const platform::Cell* const rowEnd = cell + (platform::kColumns - column_ + 1);
    const uint8_t fg = fg_;
    const uint8_t bg = bg_;
    while (p < end && cell < rowEnd && !IsControl(*p)) *cell++ = platform::Cell{*p++, fg, bg};
    if (cell == rowEnd) {
      column_ = platform::kColumns;
      pastEnd_ = true;
    } else {
      column_ = static_cast<int>(cell - &frame_.at(row_, 1)) + 1;
    }
  }
}

void Screen::WriteRun(uint8_t ch, std::size_t count) {
  if (IsControl(ch)) {
    for (; count > 0; --count) Write(ch);
    return;
  }
  const platform::Cell shown{ch, fg_, bg_};
  while (count > 0) {
    if (pastEnd_) LineEnd();
    const auto room = static_cast<std::size_t>(platform::kColumns - column_ + 1);
    const std::size_t n = count < room ? count : room;
    std::fill_n(&frame_.at(row_, column_), n, shown);
    count -= n;
    if (n == room) {
      column_ = platform::kColumns;
      pastEnd_ = true;
    } else {
      column_ += static_cast<int>(n);
    }
  }
}

void Screen::FitItem(std::size_t length) {
  const int column = CursorColumn();
  if (length > static_cast<std::size_t>(81 - column) && column != 1) LineEnd();
}

void Screen::WriteItem(std::string_view text) {
  if (text.empty()) return;
  FitItem(text.size());
  WriteRaw(text);
}

void Screen::WriteJoinedItem(std::initializer_list<std::string_view> pieces) {
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  if (length == 0) return;
  FitItem(length);
  for (std::string_view piece : pieces) WriteRaw(piece);
}

void Screen::WriteItemRun(uint8_t ch, std::size_t count) {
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
