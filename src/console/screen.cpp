#include "console/screen.hpp"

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
  for (int r = 0; r < kScrollBottom; ++r) frame_.cells[static_cast<size_t>(r)] = blank;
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
  for (int r = 1; r < kScrollBottom; ++r) frame_.cells[r - 1] = frame_.cells[r];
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
// The characters that act instead of being shown.
constexpr bool IsControl(uint8_t ch) {
  return ch == kBell || ch == kLineFeed || ch == kCarriageReturn ||
         (ch >= kCursorRight && ch <= kCursorDown);
}
}  // namespace

void Screen::WriteRaw(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto ch = static_cast<uint8_t>(text[i]);
    if (IsControl(ch) || pastEnd_) {
      Write(ch);
      ++i;
      continue;
    }
    // A run of shown characters goes straight into the row, up to its end.
    auto& row = frame_.cells[static_cast<size_t>(row_ - 1)];
    for (; i < text.size(); ++i) {
      const auto c = static_cast<uint8_t>(text[i]);
      if (IsControl(c)) break;
      row[static_cast<size_t>(column_ - 1)] = platform::Cell{c, fg_, bg_};
      if (column_ == platform::kColumns) {
        pastEnd_ = true;
        ++i;
        break;
      }
      ++column_;
    }
  }
}

void Screen::WriteItem(std::string_view text) {
  if (text.empty()) return;
  const int room = 81 - CursorColumn();
  if (static_cast<int>(text.size()) > room && CursorColumn() != 1) LineEnd();
  WriteRaw(text);
}

int Screen::TakeBells() {
  const int bells = bells_;
  bells_ = 0;
  return bells;
}

std::string Screen::RowText(int row) const {
  std::string text;
  for (int c = 1; c <= platform::kColumns; ++c) text += static_cast<char>(frame_.at(row, c).ch);
  return text;
}

}  // namespace console
