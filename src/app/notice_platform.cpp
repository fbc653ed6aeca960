#include "app/notice_platform.hpp"

namespace app {

namespace {

// Bright white on red: not a colour the game's bottom row uses.
constexpr uint8_t kNoticeFg = 15;
constexpr uint8_t kNoticeBg = 4;

}  // namespace

void NoticePlatform::Post(std::string text) {
  notice_ = std::move(text);
  for (char& c : notice_)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
  shownOnce_ = false;
}

std::optional<platform::Key> NoticePlatform::PollKey() {
  std::optional<platform::Key> key = inner_.PollKey();
  // Seen (the key that failed to be written is not that): the game's own
  // row comes back with the next frame.
  if (key && shownOnce_) notice_.clear();
  return key;
}

void NoticePlatform::Present(const platform::Frame& frame) {
  if (notice_.empty()) return inner_.Present(frame);
  shown_ = frame;
  for (int column = 1; column <= platform::kColumns; ++column) {
    const auto i = static_cast<std::size_t>(column - 1);
    const char c = i < notice_.size() ? notice_[i] : ' ';
    shown_.at(platform::kRows, column) =
        platform::Cell{static_cast<uint8_t>(c), kNoticeFg, kNoticeBg};
  }
  inner_.Present(shown_);
  if (!shownOnce_) inner_.Beep();
  shownOnce_ = true;
}

}  // namespace app
