// Whether this terminal can show the game, found out before anything is
// drawn and without printing anything.
#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "terminal/terminal.hpp"

namespace platform {

namespace {

constexpr int kNeededRows = 25;
constexpr int kNeededColumns = 80;

// TERM as it can be shown in one message line.
std::string Shown(const char* text) {
  constexpr std::size_t kLongest = 40;
  std::string shown;
  for (const char* p = text; *p != '\0' && shown.size() < kLongest; ++p)
    shown += (*p >= 0x20 && *p < 0x7F) ? *p : '?';
  if (std::string(text).size() > kLongest) shown += "...";
  return shown;
}

// A size that curses takes from the environment before the terminal's
// description, as it does when the system reports none.
int SizeFromEnvironment(const char* name, int described) {
  const char* value = std::getenv(name);
  if (value == nullptr) return described;
  const int number = std::atoi(value);
  return number > 0 ? number : described;
}

std::string CannotAddress(const char* term) {
  return "the terminal type '" + Shown(term) +
         "' (TERM) cannot move the cursor, which the game needs";
}

bool CanAddressTheCursor() {
  const char* cup = tigetstr("cup");
  return cup != nullptr && cup != reinterpret_cast<char*>(-1) && tigetflag("hc") <= 0;
}

// A window reports its size and can be made larger; a terminal that reports
// none has the fixed size of its description.
std::optional<std::string> FixedSizeProblem() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    return std::nullopt;
  const int rowCount = SizeFromEnvironment("LINES", tigetnum("lines"));
  const int columnCount = SizeFromEnvironment("COLUMNS", tigetnum("cols"));
  if (rowCount >= kNeededRows && columnCount >= kNeededColumns) return std::nullopt;
  // The size comes from the description (or LINES and COLUMNS), which may
  // be smaller than the real screen: the player is told how to give it.
  return "the terminal is " + std::to_string(columnCount) + " x " + std::to_string(rowCount) +
         " and cannot be resized; the game needs at least 80 x 25 (if the screen is larger, set "
         "LINES and COLUMNS to its size)";
}

}  // namespace

bool HaveTerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

std::optional<std::string> TerminalProblem() {
  if (!HaveTerminal()) return "standard input and output must be a terminal to play";
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    return "TERM is not set, so the type of terminal is unknown (set it, for example to xterm)";
  int error = 0;
  if (setupterm(term, STDOUT_FILENO, &error) != OK) {
    if (error == 1) return CannotAddress(term);
    if (error == -1) return "no terminal descriptions (terminfo) were found";
    return "the terminal type '" + Shown(term) + "' (TERM) is unknown";
  }
  std::optional<std::string> problem;
  if (!CanAddressTheCursor()) {
    problem = CannotAddress(term);
  } else {
    problem = FixedSizeProblem();
  }
  del_curterm(cur_term);
  return problem;
}

}  // namespace platform
