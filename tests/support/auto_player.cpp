#include "support/auto_player.hpp"

#include <cmath>
#include <cstring>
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

namespace {

using RowCharacters = std::array<char, platform::kColumns>;

RowCharacters CharactersOf(const platform::Frame& frame, int row) {
  RowCharacters characters;
  for (int column = 1; column <= platform::kColumns; ++column)
    characters[static_cast<std::size_t>(column - 1)] = static_cast<char>(frame.at(row, column).ch);
  return characters;
}

int FindIn(const RowCharacters& characters, std::string_view text) {
  const std::size_t at = std::string_view(characters.data(), characters.size()).find(text);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace

// The row's characters gathered once, then searched by the library.
int FindOnRow(const platform::Frame& frame, int row, std::string_view text) {
  return FindIn(CharactersOf(frame, row), text);
}

namespace {

// Whether the cells hold the same characters, whatever their colours. Eight
// cells are three words, whose characters are every third byte from the first.
bool SameCharacters(const platform::Cell* a, const platform::Cell* b, std::size_t count) {
  static_assert(sizeof(platform::Cell) == 3, "a cell is three bytes: character, colours");
  static constexpr std::array<std::uint64_t, 3> kCharacterBytes = {
      0x00FF0000FF0000FFull, 0xFF0000FF0000FF00ull, 0x0000FF0000FF0000ull};
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t differ = 0;
    for (std::size_t w = 0; w < 3; ++w) {
      std::uint64_t p = 0;
      std::uint64_t q = 0;
      std::memcpy(&p, x + 3 * i + 8 * w, 8);
      std::memcpy(&q, y + 3 * i + 8 * w, 8);
      differ |= (p ^ q) & kCharacterBytes[w];
    }
    if (differ != 0) return false;
  }
  for (; i < count; ++i)
    if (a[i].ch != b[i].ch) return false;
  return true;
}

}  // namespace

// Read in place and remembered only when it changed: a computer game
// passes here at every wait.
bool AutoPlayer::SamePrompt(const platform::Frame& frame) {
  const auto& row = frame.cells[static_cast<std::size_t>(frame.cursorRow - 1)];
  const auto before = static_cast<std::size_t>(frame.cursorColumn - 1);
  // Mostly the very same cells, colours too: the library's compare says so
  // at once.
  const bool same = frame.cursorRow == prompt_.row && frame.cursorColumn == prompt_.column &&
                    (std::memcmp(row.data(), prompt_.cells.data(), 3 * before) == 0 ||
                     SameCharacters(row.data(), prompt_.cells.data(), before));
  if (!same) {
    prompt_.row = frame.cursorRow;
    prompt_.column = frame.cursorColumn;
    prompt_.cells = row;
  }
  return same;
}

std::optional<double> AutoPlayer::AvailableAmount(const platform::Frame& frame) const {
  const RowCharacters prompt = CharactersOf(frame, frame.cursorRow);
  if (0 != FindIn(prompt, "for the Population ?")) return NumberOnRow(frame, 3, 53);
  if (0 != FindIn(prompt, "Would You like to Spend ?")) return NumberOnRow(frame, 12, 30);
  return std::nullopt;
}

std::optional<platform::Key> AutoPlayer::operator()(const platform::Frame& frame) {
  ++keys;
  if (nextPending_ < pendingCount_) return pending_[nextPending_++];
  attempts_ = SamePrompt(frame) ? attempts_ + 1 : 0;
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
