// Plays every prompt the simple way: Enter takes the default; where the game
// stays at the same prompt, the field is emptied and "0" and Enter, then "n"
// and Enter (a Yes/No question) are tried. Where a money or food amount refuses both the default
// and 0 (a treasury or a reserve smaller than the recommended amount), three
// quarters of what is available is typed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scripted.hpp"

namespace testing_support {

// Whether the frame's row holds the text from the given column on.
bool TextAt(const platform::Frame& frame, int row, int column, std::string_view text);
// The first column of the row where the text begins, or 0 where it does not.
int FindOnRow(const platform::Frame& frame, int row, std::string_view text);

class AutoPlayer {
 public:
  std::optional<platform::Key> operator()(const platform::Frame& frame);
  long long keys = 0;

 private:
  std::optional<double> AvailableAmount(const platform::Frame& frame) const;
  // Whether the frame's cursor stands where it stood at the last prompt,
  // after the same characters (colours aside); the frame's is then remembered.
  bool SamePrompt(const platform::Frame& frame);
  // The cursor's position and its row's cells, held in place so that
  // answering a prompt does not touch the heap.
  struct Prompt {
    int row = 0;
    int column = 0;
    std::array<platform::Cell, platform::kColumns> cells{};
  };
  Prompt prompt_;
  int attempts_ = 0;  // keys sent at this prompt
  // Keys still to send, from nextPending_ up to pendingCount_: Ctrl+X, an
  // amount of at most 20 digits, Enter.
  std::array<platform::Key, 24> pending_{};
  size_t pendingCount_ = 0;
  size_t nextPending_ = 0;
};

// Sets up a scripted platform to answer a whole new game from the title
// screen: no saved game, no customizing, the given numbers of countries,
// default names and strategies; then the auto player takes over.
void ScriptNewGame(platform::ScriptedPlatform& platform, int humans, int computers);
// The same for recalling the saved game: past the title, Yes, Yes and Disk.
void ScriptRestoredGame(platform::ScriptedPlatform& platform);

}  // namespace testing_support
