/*
 * Plays a script of keys and interrupts against a virtual clock, which waits move forward instead
 * of sleeping. Entries leave in script order, so one that is not yet due holds back those behind
 * it. A wait takes nothing from the script; PollKey or TakeInterrupt then removes the entry, each
 * leaving the other's kind in place.
 */
#include "platform/scripted.hpp"

namespace platform {

void ScriptedPlatform::Type(std::string_view text) {
  for (char c : text) Press(Key{static_cast<uint8_t>(c), 0});
}

void ScriptedPlatform::Press(Key key) {
  script_.push_back(Entry{Millis(0), false, key});
}

void ScriptedPlatform::PressAt(Millis at, Key key) {
  script_.push_back(Entry{at, false, key});
}

void ScriptedPlatform::Interrupt() {
  script_.push_back(Entry{Millis(0), true, Key{}});
}

void ScriptedPlatform::TakeNext() {
  if (++taken_ == script_.size()) {
    script_.clear();
    taken_ = 0;
  }
}

std::optional<Key> ScriptedPlatform::PollKey() {
  if (ScriptDone() || Next().interrupt || Next().at > now) return std::nullopt;
  const Key key = Next().key;
  TakeNext();
  return key;
}

bool ScriptedPlatform::TakeInterrupt() {
  if (ScriptDone() || !Next().interrupt || Next().at > now) return false;
  TakeNext();
  return true;
}

bool ScriptedPlatform::WaitForKey(std::optional<Millis> limit) {
  if (ScriptDone() && autoResponder) {
    // The answer is stamped with the current time, so it is due at once.
    if (auto key = autoResponder(presented())) script_.push_back(Entry{now, false, *key});
  }
  if (ScriptDone()) {
    if (limit) {
      now += *limit;
      return false;
    }
    throw InputClosed{};
  }
  const Millis next = Next().at;
  // An entry due exactly at the limit still counts: at 100 with a limit of 50, one at 150 is
  // reached, one at 151 is not.
  if (limit && next > now + *limit) {
    now += *limit;
    return false;
  }
  if (next > now) now = next;
  return !Next().interrupt;
}

bool ScriptedPlatform::WaitForNewKey(Millis limit) {
  const Millis end = now + limit;
  for (size_t i = taken_; i < script_.size(); ++i) {
    const Entry& entry = script_[i];
    // Entries already due count as queued earlier, so keys from Press, stamped 0, do not end this
    // wait.
    if (entry.at > now && entry.at <= end) {
      now = entry.at;
      return true;
    }
  }
  now = end;
  return false;
}

void ScriptedPlatform::Present(const Frame& frame) {
  ++presents;
  // A pointer, not a copy: presented() also shows what is drawn into this frame later.
  presented_ = &frame;
  if (onPresent) onPresent(frame);
  if (!keepTranscript) return;
  std::string screen;
  for (int row = 1; row <= kRows; ++row) screen += FrameRow(frame, row) + "\n";
  transcript.push_back(std::move(screen));
  if (transcript.size() > 50) transcript.pop_front();
}

const Frame& ScriptedPlatform::Blank() {
  static const Frame blank;
  return blank;
}

std::string FrameRow(const Frame& frame, int row) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column)
    text += static_cast<char>(frame.at(row, column).ch);
  return text;
}

}  // namespace platform
