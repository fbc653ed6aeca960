#include "support/auto_player.hpp"

#include <cmath>
#include <string>
#include <string_view>

namespace testing_support {

namespace {

// The first number (digits and commas) on a row from the given column.
std::optional<double> NumberOnRow(const platform::Frame& frame, int row, int column) {
  std::string digits;
  for (int c = column; c <= platform::kColumns; ++c) {
    const auto ch = static_cast<char>(frame.at(row, c).ch);
    if (ch >= '0' && ch <= '9') {
      digits += ch;
    } else if (ch == ',' && !digits.empty()) {
      continue;
    } else if (!digits.empty()) {
      break;
    }
  }
  if (digits.empty()) return std::nullopt;
  return std::stod(digits);
}

}  // namespace

// Read from the cells in place: a computer game passes here at every run of
// alike prompts, and a benchmark of the game must not count the heap of its
// harness.
bool TextAt(const platform::Frame& frame, int row, int column, std::string_view text) {
  if (column < 1 || column + static_cast<int>(text.size()) - 1 > platform::kColumns) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (frame.at(row, column + static_cast<int>(i)).ch != static_cast<uint8_t>(text[i]))
      return false;
  }
  return true;
}

// The row's characters gathered once, then searched by the library.
int FindOnRow(const platform::Frame& frame, int row, std::string_view text) {
  char characters[platform::kColumns];
  for (int column = 1; column <= platform::kColumns; ++column)
    characters[column - 1] = static_cast<char>(frame.at(row, column).ch);
  const std::size_t at = std::string_view(characters, platform::kColumns).find(text);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::optional<double> AutoPlayer::AvailableAmount(const platform::Frame& frame) const {
  if (0 != FindOnRow(frame, frame.cursorRow, "for the Population ?"))
    return NumberOnRow(frame, 3, 53);
  if (0 != FindOnRow(frame, frame.cursorRow, "Would You like to Spend ?"))
    return NumberOnRow(frame, 12, 30);
  return std::nullopt;
}

std::optional<platform::Key> AutoPlayer::operator()(const platform::Frame& frame) {
  ++keys;
  if (nextPending_ < pendingCount_) return pending_[nextPending_++];
  Prompt prompt{frame.cursorRow, frame.cursorColumn, {}};
  for (int column = 1; column < frame.cursorColumn; ++column)
    prompt.before[static_cast<size_t>(column - 1)] = frame.at(frame.cursorRow, column).ch;
  attempts_ = prompt == prompt_ ? attempts_ + 1 : 0;
  prompt_ = prompt;
  // Ctrl+X empties a field that already holds the default before 0 is typed.
  static constexpr uint8_t kAnswers[] = {
      platform::kEnter, platform::kCtrlX, '0', platform::kEnter, 'n', platform::kEnter};
  if (attempts_ < 6) return platform::Key{kAnswers[attempts_], 0};
  attempts_ = -1;
  pendingCount_ = 0;
  nextPending_ = 0;
  const auto send = [this](uint8_t code) { pending_[pendingCount_++] = platform::Key{code, 0}; };
  send(platform::kCtrlX);
  if (const std::optional<double> available = AvailableAmount(frame)) {
    for (char c : std::to_string(static_cast<long long>(std::floor(*available * 0.75))))
      send(static_cast<uint8_t>(c));
  }
  send(platform::kEnter);
  return pending_[nextPending_++];
}

void ScriptNewGame(platform::ScriptedPlatform& platform, int humans, int computers) {
  platform.Type("\r");   // title screen
  platform.Type("n\r");  // no saved game
  platform.Type("n\r");  // no customizing
  platform.Type(std::string(1, static_cast<char>('0' + humans)) + "\r");
  if (humans < 9) platform.Type(std::string(1, static_cast<char>('0' + computers)) + "\r");
  for (int i = 1; i <= humans; ++i) platform.Type("H" + std::to_string(i) + "\r");
  for (int i = 1; i <= computers; ++i) platform.Type("\r\r");  // default name and strategy
}

void ScriptRestoredGame(platform::ScriptedPlatform& platform) {
  platform.Type("\r");      // title screen
  platform.Type("y\ry\r");  // recall a saved game, and sure
  platform.Type("\r");      // from Disk
}

}  // namespace testing_support
