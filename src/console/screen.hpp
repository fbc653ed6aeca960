// The 80 x 25 screen model: cells, cursor, current colours, the control
// characters, scrolling of rows 1 to 24 and the rule that moves an item that
// does not fit on its row to the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace console {

inline constexpr uint8_t kBell = 7;
inline constexpr uint8_t kLineFeed = 10;
inline constexpr uint8_t kCarriageReturn = 13;
inline constexpr uint8_t kCursorRight = 28;
inline constexpr uint8_t kCursorLeft = 29;
inline constexpr uint8_t kCursorUp = 30;
inline constexpr uint8_t kCursorDown = 31;
inline constexpr uint8_t kDoubleRule = 205;
inline constexpr uint8_t kFullBlock = 219;

// Rows 1 to 24 scroll; row 25 stays.
inline constexpr int kScrollBottom = 24;

class Screen {
 public:
  Screen();

  void SetColor(int foreground, int background) {
    fg_ = static_cast<uint8_t>(foreground & 31);
    bg_ = static_cast<uint8_t>(background & 7);
  }
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }

  // Blanks rows 1 to 24 in the current colours; row 25 keeps its contents.
  void Clear();
  void MoveCursor(int row, int column) {
    if (!drawing_) return;
    row_ = row < 1 ? 1 : (row > platform::kRows ? platform::kRows : row);
    column_ = column < 1 ? 1 : (column > platform::kColumns ? platform::kColumns : column);
    pastEnd_ = false;
  }
  // Where the next character goes (past the end of a row: the next row).
  int CursorRow() const {
    if (!pastEnd_) return row_;
    return row_ >= kScrollBottom ? kScrollBottom : row_ + 1;
  }
  int CursorColumn() const { return pastEnd_ ? 1 : column_; }

  // One character: printable ones are written, control characters act.
  void Write(uint8_t ch);
  // Characters one after another, with no fit rule.
  void WriteRaw(std::string_view text);
  // The same for characters known to hold no byte below 32 (so no control
  // character): written without looking for one.
  void WriteShown(std::string_view text);
  // The same character count times, with no fit rule.
  void WriteRun(uint8_t ch, std::size_t count);
  // A text item: moved to the next row first when it does not fit.
  void WriteItem(std::string_view text);
  // A run of one character as one item, under the same rule.
  void WriteItemRun(uint8_t ch, std::size_t count);
  // Pieces written as one item: the rule sees their joined length.
  void WriteJoinedItem(std::initializer_list<std::string_view> pieces);
  void LineEnd();

  // Off for a play-out of the rules alone: every write and cursor move is
  // left out and the screen stays as it was (the rules never read it back).
  void SetDrawing(bool drawing) { drawing_ = drawing; }
  bool Drawing() const { return drawing_; }

  // Bells rung since last asked (printing character 7).
  int TakeBells();

  // The cells with the cursor where the next character goes.
  const platform::Frame& frame() {
    frame_.cursorRow = CursorRow();
    frame_.cursorColumn = CursorColumn();
    return frame_;
  }
  // The characters of a row (1 to 25) as text, for tests and transcripts.
  std::string RowText(int row) const;
  const platform::Cell& CellAt(int row, int column) const { return frame_.at(row, column); }

 private:
  void ScrollUp();
  // The bytes of the cells from the given one on, row after row.
  unsigned char* CellBytes(int row, int column);
  // Ends the row first when the item does not fit on what is left of it.
  void FitItem(std::size_t length);
  void Advance(std::size_t n, std::size_t room);
  // Rows 1 to 24 that hold only blanks in blankFg_ and blankBg_ (bit r - 1
  // for row r), so that a clear skips them.
  static constexpr std::uint32_t kScrolledRows = (1u << 24) - 1;
  void MarkWritten(int row) { blankRows_ &= ~(1u << (row - 1)); }
  bool drawing_ = true;
  std::uint32_t blankRows_ = 0;
  uint8_t blankFg_ = 0;
  uint8_t blankBg_ = 0;
  platform::Frame frame_;
  int row_ = 1;
  int column_ = 1;
  bool pastEnd_ = false;  // the last character went into column 80
  uint8_t fg_ = 7;
  uint8_t bg_ = 0;
  int bells_ = 0;
};

}  // namespace console
