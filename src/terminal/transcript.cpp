#include "terminal/transcript.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "terminal/terminal_charset.hpp"

namespace platform {

namespace {

// Each cell's text: a UTF-8 character, or a blank for decoration.
using SpokenCells = std::array<std::string, kColumns>;

// Shades, box lines and blocks (176 to 223) and the small square (254) draw
// frames, rules and bars; the words and numbers beside them say everything.
bool IsDrawing(uint8_t c) {
  return (c >= 176 && c <= 223) || c == 254;
}

// A run of these, four or more, is a rule line or an empty field.
bool IsRuleCharacter(uint8_t c) {
  return std::strchr("*=-_", c) != nullptr && c != 0;
}
constexpr int kShortestRule = 4;

// Red and blinking red carry the game's errors and warnings; light red
// without blinking is its titles.
bool IsWarningColour(uint8_t fg) {
  return fg == 4 || fg == 20 || fg == 28;
}

SpokenCells CellsOf(const Frame& frame, int row) {
  const auto& cells = frame.cells[static_cast<std::size_t>(row - 1)];
  SpokenCells spoken;
  for (int column = 0; column < kColumns; ++column) {
    const uint8_t c = cells[static_cast<std::size_t>(column)].ch;
    std::string& text = spoken[static_cast<std::size_t>(column)];
    if (c == 0 || c == ' ' || IsDrawing(c)) {
      text = " ";
    } else {
      AppendCp437AsUtf8(text, c);
    }
  }
  for (int start = 0; start < kColumns;) {
    const uint8_t c = cells[static_cast<std::size_t>(start)].ch;
    int end = start + 1;
    while (end < kColumns && cells[static_cast<std::size_t>(end)].ch == c) ++end;
    if (IsRuleCharacter(c) && end - start >= kShortestRule)
      for (int i = start; i < end; ++i) spoken[static_cast<std::size_t>(i)] = " ";
    start = end;
  }
  // A warning is a run of red letters, longer than a highlighted key letter.
  for (int start = 0; start < kColumns;) {
    int end = start;
    int letters = 0;
    int first = -1;
    while (end < kColumns && IsWarningColour(cells[static_cast<std::size_t>(end)].fg)) {
      if (spoken[static_cast<std::size_t>(end)] != " ") {
        ++letters;
        if (first < 0) first = end;
      }
      ++end;
    }
    if (letters >= 2) spoken[static_cast<std::size_t>(first)].insert(0, "Warning: ");
    start = std::max(end, start + 1);
  }
  return spoken;
}

std::string Join(const SpokenCells& cells, int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) text += cells[static_cast<std::size_t>(i)];
  return text;
}

std::string TrimmedRight(std::string text) {
  const auto end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

bool Blank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

int CursorRow(const Frame& frame) {
  return std::clamp(frame.cursorRow, 1, kRows);
}

int CursorColumn(const Frame& frame) {
  return std::clamp(frame.cursorColumn, 1, kColumns + 1);
}

bool SameCells(const Frame& a, const Frame& b, int row, int fromColumn, int toColumn) {
  const auto& x = a.cells[static_cast<std::size_t>(row - 1)];
  const auto& y = b.cells[static_cast<std::size_t>(row - 1)];
  for (int column = fromColumn; column < toColumn; ++column)
    if (x[static_cast<std::size_t>(column - 1)].ch != y[static_cast<std::size_t>(column - 1)].ch)
      return false;
  return true;
}

// The row's text from a column on; blank gives nothing, and a part from the
// middle of the row loses its leading blanks.
std::string SpokenPart(const Frame& frame, int row, int fromColumn) {
  const std::string text = TrimmedRight(Join(CellsOf(frame, row), fromColumn - 1, kColumns));
  if (Blank(text)) return {};
  return fromColumn == 1 ? text : text.substr(text.find_first_not_of(' '));
}

}  // namespace

std::string SpokenRow(const Frame& frame, int row) {
  return SpokenPart(frame, row, 1);
}

void Transcript::Describe(int firstRow, int lastRow, std::vector<std::string> lines) {
  if (lines.empty()) {
    describedFirst_ = 0;
    describedLast_ = -1;
    description_.clear();
    // The rows the drawing covered are read again as they are.
    last_.reset();
    return;
  }
  descriptionNew_ = descriptionNew_ || lines != description_ || firstRow != describedFirst_;
  describedFirst_ = firstRow;
  describedLast_ = lastRow;
  description_ = std::move(lines);
}

bool Transcript::Described(int row) const {
  return row >= describedFirst_ && row <= describedLast_;
}

SpokenPrompt Transcript::PromptOf(const Frame& frame) const {
  SpokenCells cells = CellsOf(frame, promptRow_);
  const auto& raw = frame.cells[static_cast<std::size_t>(promptRow_ - 1)];
  // Right of the cursor, only what the game has put into the field since the
  // prompt was asked (a default it shows, say); the rest was there before.
  for (int column = CursorColumn(frame); column <= kColumns; ++column) {
    const auto i = static_cast<std::size_t>(column - 1);
    if (raw[i].ch == fieldFirstSeen_[i] || raw[i].ch == '_') cells[i] = " ";
  }
  SpokenPrompt prompt{Join(cells, 0, fieldColumn_ - 1),
                      TrimmedRight(Join(cells, fieldColumn_ - 1, kColumns))};
  // An empty field is shown as underscores: they are no text.
  while (!prompt.typed.empty() && prompt.typed.back() == '_') prompt.typed.pop_back();
  if (Blank(prompt.label)) prompt.label.clear();
  return prompt;
}

// The prompt row's text right of the cursor, beyond the field's blanks.
std::string Transcript::RowBesidePrompt(const Frame& frame, int row) const {
  const auto& raw = frame.cells[static_cast<std::size_t>(row - 1)];
  int from = CursorColumn(frame) - 1;
  while (from < kColumns && raw[static_cast<std::size_t>(from)].ch == '_') ++from;
  if (from >= kColumns) return {};
  const std::string text = TrimmedRight(Join(CellsOf(frame, row), from, kColumns));
  return Blank(text) ? std::string() : text.substr(text.find_first_not_of(' '));
}

TranscriptUpdate Transcript::Update(const Frame& frame) {
  TranscriptUpdate update;
  const int row = CursorRow(frame);
  const int column = CursorColumn(frame);
  const bool samePrompt = last_ && row == promptRow_ && column >= fieldColumn_ &&
                          SameCells(frame, *last_, row, 1, fieldColumn_);
  const int answeredRow = samePrompt ? 0 : promptRow_;
  const int answeredField = fieldColumn_;
  if (!samePrompt) {
    promptRow_ = row;
    fieldColumn_ = column;
    const auto& raw = frame.cells[static_cast<std::size_t>(row - 1)];
    for (std::size_t i = 0; i < raw.size(); ++i) fieldFirstSeen_[i] = raw[i].ch;
  }
  const SpokenPrompt before = prompt_;
  prompt_ = PromptOf(frame);
  for (int r = 1; r <= kRows; ++r) {
    if (Described(r)) {
      if (r == describedFirst_ && descriptionNew_)
        update.lines.insert(update.lines.end(), description_.begin(), description_.end());
      continue;
    }
    if (last_ && frame.cells[static_cast<std::size_t>(r - 1)] ==
                     last_->cells[static_cast<std::size_t>(r - 1)])
      continue;
    if (r == row) {
      if (samePrompt) continue;
      if (std::string beside = RowBesidePrompt(frame, r); !beside.empty())
        update.lines.push_back(std::move(beside));
      continue;
    }
    // The prompt just answered is not said again, only what its field shows
    // now; nor is a row that only keeps what was said.
    const bool answered =
        last_ && r == answeredRow && SameCells(frame, *last_, r, 1, answeredField);
    const int from = answered ? answeredField : 1;
    std::string text = SpokenPart(frame, r, from);
    if (last_ && text == SpokenPart(*last_, r, from)) continue;
    if (!text.empty()) update.lines.push_back(std::move(text));
  }
  descriptionNew_ = false;
  const bool saidAgain = !update.lines.empty() || !samePrompt;
  if (saidAgain && !prompt_.label.empty()) {
    update.prompt = prompt_;
  } else {
    update.typedChanged = prompt_.typed != before.typed;
  }
  last_ = frame;
  return update;
}

std::vector<std::string> Transcript::WholeScreen() const {
  std::vector<std::string> lines;
  if (!last_) return lines;
  for (int r = 1; r <= kRows; ++r) {
    if (Described(r)) {
      if (r == describedFirst_) lines.insert(lines.end(), description_.begin(), description_.end());
      continue;
    }
    std::string text = r == promptRow_ ? RowBesidePrompt(*last_, r) : SpokenRow(*last_, r);
    if (!text.empty()) lines.push_back(std::move(text));
  }
  return lines;
}

}  // namespace platform
