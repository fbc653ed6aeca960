// How the IBM text colours of a cell are drawn on a terminal.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// One cell's look: curses colour numbers (ANSI order: 0 black, 1 red,
// 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8-15 the bright
// ones) and the attributes that complete them.
struct TerminalStyle {
  int foreground = 7;
  int background = 0;
  bool bold = false;       // a bright foreground without colours 8-15
  bool blink = false;      // foreground 16 and above
  bool underline = false;  // without colours: a dark foreground that was not the normal one
  bool reverse = false;    // without colours: a background that was not the normal one
  bool operator==(const TerminalStyle&) const = default;
};

// On a terminal with the given number of colours.
TerminalStyle StyleForCell(uint8_t foreground, uint8_t background, int terminalColors);

// Without colours (a terminal that has none, or NO_COLOR): the normal text
// colours (white, bright white, black) are plain, other bright foregrounds
// bold, other dark ones underlined; a background other than the game's blue
// or the black around the screen is reversed; blinking stays.
TerminalStyle MonochromeStyle(uint8_t foreground, uint8_t background);

// Colour pairs handed out as they are first needed. Pair 0, the terminal's
// own default colours, is never handed out.
class ColorPairs {
 public:
  explicit ColorPairs(int available) : available_(available) {}
  // The pair for curses colours foreground 0-15 and background 0-7; fresh is
  // set when the caller must initialise it. When every pair is taken, pair 1
  // is reused.
  int Pair(int foreground, int background, bool& fresh);

 private:
  int available_;
  int next_ = 1;
  std::array<std::array<int, 8>, 16> pairs_{};
};

}  // namespace platform
