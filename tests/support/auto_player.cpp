#include "support/auto_player.hpp"

#include <cmath>
#include <string>

namespace testing_support {

namespace {

std::string RowText(const platform::Frame& frame, int row) {
  return platform::FrameRow(frame, row);
}

// The first number (digits and commas) on a row from the given column.
std::optional<double> NumberOnRow(const platform::Frame& frame, int row, int column) {
  const std::string text = RowText(frame, row);
  std::string digits;
  for (size_t i = static_cast<size_t>(column - 1); i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == ',' && !digits.empty()) {
      continue;
    } else if (!digits.empty()) {
      break;
    }
  }
  if (digits.empty()) return std::nullopt;
  return std::stod(digits);
}

}  // namespace

std::optional<double> AutoPlayer::AvailableAmount(const platform::Frame& frame) const {
  const std::string prompt = RowText(frame, frame.cursorRow);
  if (prompt.find("for the Population ?") != std::string::npos) return NumberOnRow(frame, 3, 53);
  if (prompt.find("Would You like to Spend ?") != std::string::npos)
    return NumberOnRow(frame, 12, 30);
  return std::nullopt;
}

std::optional<platform::Key> AutoPlayer::operator()(const platform::Frame& frame) {
  ++keys;
  if (!pending_.empty()) {
    const platform::Key key = pending_.front();
    pending_.pop_front();
    return key;
  }
  const std::string prompt =
      std::to_string(frame.cursorRow) + ":" + std::to_string(frame.cursorColumn) + ":" +
      RowText(frame, frame.cursorRow).substr(0, static_cast<size_t>(frame.cursorColumn - 1));
  attempts_ = prompt == prompt_ ? attempts_ + 1 : 0;
  prompt_ = prompt;
  // Ctrl+X empties a field that already holds the default before 0 is typed.
  static constexpr uint8_t kAnswers[] = {
      platform::kEnter, platform::kCtrlX, '0', platform::kEnter, 'n', platform::kEnter};
  if (attempts_ < 6) return platform::Key{kAnswers[attempts_], 0};
  attempts_ = -1;
  pending_.push_back(platform::Key{platform::kCtrlX, 0});
  if (const std::optional<double> available = AvailableAmount(frame)) {
    for (char c : std::to_string(static_cast<long long>(std::floor(*available * 0.75))))
      pending_.push_back(platform::Key{static_cast<uint8_t>(c), 0});
  }
  pending_.push_back(platform::Key{platform::kEnter, 0});
  const platform::Key key = pending_.front();
  pending_.pop_front();
  return key;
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

}  // namespace testing_support
