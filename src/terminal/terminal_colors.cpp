// The IBM palette on curses colours, and the look without colours.
#include "terminal/terminal_colors.hpp"

namespace platform {

namespace {
// IBM palette order (black, blue, green, cyan, red, magenta, brown, white)
// to the ANSI order curses numbers its colours in.
constexpr std::array<int, 8> kIbmToCurses = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kIbmBlack = 0;
constexpr int kIbmBlue = 1;
constexpr int kIbmWhite = 7;
constexpr int kIbmBrightWhite = 15;
}  // namespace

TerminalStyle StyleForCell(uint8_t foreground, uint8_t background, int terminalColors) {
  TerminalStyle style;
  style.blink = foreground >= 16;
  const int fg = foreground & 15;
  const bool bright = fg >= 8;
  style.foreground = kIbmToCurses[fg & 7];
  if (bright) {
    if (terminalColors >= 16) {
      style.foreground += 8;
    } else {
      style.bold = true;
    }
  }
  style.background = kIbmToCurses[background & 7];
  return style;
}

TerminalStyle MonochromeStyle(uint8_t foreground, uint8_t background) {
  TerminalStyle style;
  style.blink = foreground >= 16;
  const int fg = foreground & 15;
  const int bg = background & 7;
  if (fg != kIbmBlack && fg != kIbmWhite && fg != kIbmBrightWhite) {
    style.bold = fg >= 8;
    style.underline = fg < 8;
  }
  style.reverse = bg != kIbmBlack && bg != kIbmBlue;
  return style;
}

int ColorPairs::Pair(int foreground, int background, bool& fresh) {
  int& pair = pairs_[foreground & 15][background & 7];
  fresh = false;
  if (pair != 0) return pair;
  if (next_ >= available_) return 1;
  pair = next_++;
  fresh = true;
  return pair;
}

}  // namespace platform
