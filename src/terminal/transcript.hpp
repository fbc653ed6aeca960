// The screen as a screen reader wants it: lines of plain text in reading
// order, only what changed, and the prompt the cursor stands at said last.
// Box and block characters, rule lines and blinking are decoration and are
// left out; a blinking red message becomes a warning in words. The terminal's
// screen-reader mode and the page's live region both speak through this.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace platform {

// The prompt the cursor stands at: its words (the row left of the field) and
// what has been typed into the field so far, both UTF-8.
struct SpokenPrompt {
  std::string label;
  std::string typed;
  bool operator==(const SpokenPrompt&) const = default;
};

// What a new frame brought.
struct TranscriptUpdate {
  // The rows that changed, top to bottom, blank ones left out; a described
  // drawing that changed is read in place of its rows.
  std::vector<std::string> lines;
  // The prompt, when a new one is asked (or the lines above pushed it away);
  // it is said after the lines.
  std::optional<SpokenPrompt> prompt;
  // True when only the typed part of the field changed.
  bool typedChanged = false;
  bool Empty() const { return lines.empty() && !prompt && !typedChanged; }
};

// One row as plain UTF-8, its trailing blanks dropped.
std::string SpokenRow(const Frame& frame, int row);

class Transcript {
 public:
  TranscriptUpdate Update(const Frame& frame);
  // Every row that has text, top to bottom (a described drawing as its
  // description), for reading the whole screen once.
  std::vector<std::string> WholeScreen() const;
  // The prompt of the last frame.
  const SpokenPrompt& Prompt() const { return prompt_; }
  // Rows first to last (1-based) of the frames from now on are a drawing
  // that these lines describe; an empty list ends the description.
  void Describe(int firstRow, int lastRow, std::vector<std::string> lines);

 private:
  bool Described(int row) const;
  SpokenPrompt PromptOf(const Frame& frame) const;
  std::string RowBesidePrompt(const Frame& frame, int row) const;

  std::optional<Frame> last_;
  SpokenPrompt prompt_;
  int promptRow_ = 0;
  int fieldColumn_ = 0;  // where the cursor stood when the prompt was first seen
  std::array<uint8_t, kColumns> fieldFirstSeen_{};  // the prompt's row then
  int describedFirst_ = 0;
  int describedLast_ = -1;
  std::vector<std::string> description_;
  bool descriptionNew_ = false;
};

}  // namespace platform
