// The text screen that the pseudo-terminal tests read: what ncurses sends
// to an xterm, kept as 25 rows of 80 characters.
#include <algorithm>
#include <string>

#include "platform/game_in_terminal.hpp"

namespace testing_support {

namespace {
constexpr int kRows = 25;
constexpr int kColumns = 80;

// The lead byte alone gives the length: 0xE2 means three bytes. A continuation byte in the lead
// place (0x80 to 0xBF) counts as one, so it fills a cell by itself instead of holding up the text
// after it.
std::size_t Utf8Length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}
}  // namespace

// The state, the parameters and the unfinished character are members, so a sequence split between
// two calls goes on where it stopped.
void ScreenText::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kText:
        if (byte == 0x1B) {
          state_ = State::kEscape;
        } else if (byte < 0x20 || byte == 0x7F) {
          Control(c);
        } else if (byte < 0x80) {
          Put(std::string(1, c));
        } else {
          // A new lead byte drops a character left incomplete. For E2 95 94 the first two bytes
          // only collect, and the third makes the size 3 and puts one cell.
          if (byte >= 0xC0) utf8_.clear();
          utf8_ += c;
          if (utf8_.size() == Utf8Length(static_cast<unsigned char>(utf8_[0]))) {
            Put(utf8_);
            utf8_.clear();
          }
        }
        break;
      case State::kEscape:
        // Set before the byte is looked at, so an escape not handled here ends after this one
        // byte.
        state_ = State::kText;
        if (c == '[') {
          parameters_.clear();
          state_ = State::kCsi;
        } else if (c == '(' || c == ')') {
          state_ = State::kCharset;
        } else if (c == 'M') {
          row_ = std::max(0, row_ - 1);
        }
        break;
      case State::kCharset:
        // The byte naming the character set is swallowed; otherwise the B of ESC ( B would land on
        // the screen as text.
        state_ = State::kText;
        break;
      case State::kCsi:
        // Bytes from 0x40 to 0x7E end a sequence; digits and semicolons lie below that and are
        // collected for Parameter.
        if (byte >= 0x40 && byte <= 0x7E) {
          state_ = State::kText;
          Sequence(c);
        } else {
          parameters_ += c;
        }
        break;
    }
  }
}

// Rows count from 1 here but from 0 in row_ and cells_. An empty cell reads as a space, which
// keeps later columns in place.
std::string ScreenText::Row(int row) const {
  std::string text;
  for (const std::string& cell : cells_[static_cast<std::size_t>(row - 1)])
    text += cell.empty() ? " " : cell;
  return text;
}

// Each row is searched alone, so a text that wraps onto the next row is not found.
bool ScreenText::Shows(std::string_view text) const {
  for (int row = 1; row <= kRows; ++row)
    if (Row(row).find(text) != std::string::npos) return true;
  return false;
}

void ScreenText::Put(std::string character) {
  // A character in the last column leaves the cursor there; only the next one moves to a new row.
  // A full 80-character row therefore does not push the cursor down by itself.
  if (wrapPending_) {
    column_ = 0;
    row_ = std::min(row_ + 1, kRows - 1);
    wrapPending_ = false;
  }
  auto& line = cells_[static_cast<std::size_t>(row_)];
  // Brings the row's last cell to the cursor and shifts the rest right; the write below then
  // replaces it.
  if (inserting_) std::rotate(line.begin() + column_, line.end() - 1, line.end());
  line[static_cast<std::size_t>(column_)] = character;
  last_ = std::move(character);
  if (column_ == kColumns - 1) {
    wrapPending_ = true;
  } else {
    ++column_;
  }
}

void ScreenText::Control(char c) {
  wrapPending_ = false;
  if (c == '\r') column_ = 0;
  // A line feed keeps the column; going back to the first takes a carriage return.
  if (c == '\n') row_ = std::min(row_ + 1, kRows - 1);
  if (c == '\b') column_ = std::max(0, column_ - 1);
  // Tab stops are every eight columns: from column 10, (10 / 8 + 1) * 8 gives 16.
  if (c == '\t') column_ = std::min(kColumns - 1, (column_ / 8 + 1) * 8);
}

// Fields count from 0. With "5;12", field 1 starts after the semicolon and gives 12; a missing or
// empty field gives the fallback.
int ScreenText::Parameter(std::size_t i, int fallback) const {
  std::size_t start = 0;
  for (std::size_t n = 0; n < i; ++n) {
    start = parameters_.find(';', start);
    if (start == std::string::npos) return fallback;
    ++start;
  }
  const std::string field = parameters_.substr(start, parameters_.find(';', start) - start);
  return field.empty() ? fallback : std::atoi(field.c_str());
}

// Both ends are included, in reading order: the first row from fromColumn, the last up to
// toColumn, and rows between in full.
void ScreenText::Clear(int fromRow, int fromColumn, int toRow, int toColumn) {
  for (int r = fromRow; r <= toRow; ++r)
    for (int c = (r == fromRow ? fromColumn : 0); c <= (r == toRow ? toColumn : kColumns - 1); ++c)
      cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = " ";
}

void ScreenText::Sequence(char final) {
  if (!parameters_.empty() && (parameters_[0] == '?' || parameters_[0] == '>')) return;
  // A count of 0 means 1, as for cursor movement. J and K give 0 a meaning of its own, so they
  // read the parameter again.
  const int n = std::max(1, Parameter(0, 1));
  auto& line = cells_[static_cast<std::size_t>(row_)];
  const auto at = line.begin() + column_;
  wrapPending_ = false;
  switch (final) {
    case 'H':
    case 'f':
      row_ = std::clamp(Parameter(0, 1), 1, kRows) - 1;
      column_ = std::clamp(Parameter(1, 1), 1, kColumns) - 1;
      break;
    case 'A':
      row_ = std::max(0, row_ - n);
      break;
    case 'B':
      row_ = std::min(kRows - 1, row_ + n);
      break;
    case 'C':
      column_ = std::min(kColumns - 1, column_ + n);
      break;
    case 'D':
      column_ = std::max(0, column_ - n);
      break;
    case 'G':
      column_ = std::clamp(n, 1, kColumns) - 1;
      break;
    case 'd':
      row_ = std::clamp(n, 1, kRows) - 1;
      break;
    case 'J':
      if (Parameter(0, 0) == 0) Clear(row_, column_, kRows - 1, kColumns - 1);
      if (Parameter(0, 0) == 1) Clear(0, 0, row_, column_);
      if (Parameter(0, 0) == 2) Clear(0, 0, kRows - 1, kColumns - 1);
      break;
    case 'K':
      if (Parameter(0, 0) == 0) Clear(row_, column_, row_, kColumns - 1);
      if (Parameter(0, 0) == 1) Clear(row_, 0, row_, column_);
      if (Parameter(0, 0) == 2) Clear(row_, 0, row_, kColumns - 1);
      break;
    case 'X':
      Clear(row_, column_, row_, std::min(kColumns - 1, column_ + n - 1));
      break;
    case '@':
      // Each pass drops the last cell and opens a blank at the cursor; P below does the reverse,
      // closing the gap and blanking the end.
      for (int i = 0; i < n; ++i) {
        std::rotate(at, line.end() - 1, line.end());
        *at = " ";
      }
      break;
    case 'P':
      for (int i = 0; i < n; ++i) {
        std::rotate(at, at + 1, line.end());
        line.back() = " ";
      }
      break;
    case 'b':
      for (int i = 0; i < n; ++i) Put(last_);
      break;
    case 'h':
    case 'l':
      if (Parameter(0, 0) == 4) inserting_ = final == 'h';
      break;
    case 'r':
      row_ = column_ = 0;
      break;
    case 'Z':
      // Back to the previous tab stop: column 16 goes to 8, column 17 to 16.
      column_ = std::max(0, (column_ - 1) / 8 * 8);
      break;
    default:
      break;  // colours and modes leave the text as it is
  }
}

}  // namespace testing_support
