// The terminal for a player who listens (a screen reader, a braille display,
// speech in a console): the game's screen is kept, but what reaches the
// terminal is a transcript of plain lines, the prompt last with the cursor at
// its field. Nothing but text, line feeds, backspaces and the bell is sent,
// so it works on any terminal, a dumb one too, and through a pipe.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "terminal/transcript.hpp"

namespace platform {

// The keys that the screen-reader mode keeps for itself; the game never sees
// them (nor does a recording).
inline constexpr Key kSayPromptKeys[] = {{0, 59}, {18, 0}};   // F1, Ctrl+R
inline constexpr Key kReadScreenKeys[] = {{0, 60}, {23, 0}};  // F2, Ctrl+W

// Turns transcript updates into the bytes for the terminal: each line ended
// by a line feed, the prompt left open with the cursor after it, and what is
// typed into a field edited in place (backspace, blank, backspace).
class LineWriter {
 public:
  std::string Update(const TranscriptUpdate& update, const SpokenPrompt& prompt);
  // The prompt again on a line of its own.
  std::string SayPrompt(const SpokenPrompt& prompt);
  // The lines, then the prompt.
  std::string ReadAll(const std::vector<std::string>& lines, const SpokenPrompt& prompt);
  // Ends an open prompt line, for leaving the game.
  std::string Finish();

 private:
  std::string EndLine();
  std::string Edit(const std::string& typed);

  bool onPromptLine_ = false;
  std::string shownTyped_;
};

// Why the screen-reader mode cannot run here, or nothing: it needs its
// keyboard on a terminal, but neither a cursor that moves nor a size.
std::optional<std::string> ScreenReaderProblem();

// Creates the screen-reader backend on standard input and output; the
// printer must outlive it. Only one terminal backend may exist at a time.
std::unique_ptr<Platform> MakeScreenReaderPlatform(Printer& printer);

}  // namespace platform
