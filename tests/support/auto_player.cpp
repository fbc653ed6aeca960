#include "support/auto_player.hpp"

namespace testing_support {

std::optional<platform::Key> AutoPlayer::operator()(const platform::Frame& frame) {
  // The same screen as at the last key means the key was refused.
  const bool unchanged = haveLast_ && frame.cells == last_.cells &&
                         frame.cursorRow == last_.cursorRow &&
                         frame.cursorColumn == last_.cursorColumn;
  level_ = unchanged ? (level_ + 1) % 3 : 0;
  last_ = frame;
  haveLast_ = true;
  ++keys;
  static constexpr uint8_t kAnswers[] = {platform::kEnter, '0', 'n'};
  return platform::Key{kAnswers[level_], 0};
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
