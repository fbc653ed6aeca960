// The seam between the game and the machine it runs on. The game draws into a
// frame of 25 x 80 cells and asks for keys; a backend shows the frame and
// delivers the keys. Tests use the scripted backend, players the terminal.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using Millis = std::chrono::milliseconds;

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// One character cell: a code page 437 character and its colours. A foreground
// of 16 or more is the same colour (foreground - 16) blinking.
struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

// What the player sees: the cells and where the cursor stands (1-based).
struct Frame {
  std::array<std::array<Cell, kColumns>, kRows> cells{};
  int cursorRow = 1;
  int cursorColumn = 1;
  const Cell& at(int row, int column) const { return cells[row - 1][column - 1]; }
  Cell& at(int row, int column) { return cells[row - 1][column - 1]; }
};

// A key press: a character code, or code 0 and a scan code for a key that has
// no character (arrows, function keys, Esc is 27 as a character).
struct Key {
  uint8_t code = 0;
  uint8_t scan = 0;
  bool operator==(const Key&) const = default;
};

// The size of the window the game is shown in, in character cells.
struct WindowSize {
  int width = kColumns;
  int height = kRows;
  bool operator==(const WindowSize&) const = default;
};

inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kCtrlX = 24;

// Thrown by a backend when its input has ended for good (standard input
// closed, terminal gone, a script run out): the program ends.
struct InputClosed {};

// Where the printed year report goes.
class Printer {
 public:
  virtual ~Printer() = default;
  // True when the printer can take a report now.
  virtual bool Ready() = 0;
  // One line of the report; the printer adds the carriage return and line feed.
  virtual void WriteLine(const std::string& line) = 0;
  // The report is complete (or was aborted): flush it or hand it to the spooler.
  virtual void Finish() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  // The next queued key, or nothing; never waits.
  virtual std::optional<Key> PollKey() = 0;
  // Blocks, without using the processor, until a key is queued, an interrupt
  // arrives or the limit passes (no limit: wait as long as it takes). Returns
  // true when a key is waiting. Throws InputClosed when no key can come.
  virtual bool WaitForKey(std::optional<Millis> limit) = 0;
  // Waits up to limit for a key pressed during the wait; returns true when one
  // arrived (it stays queued). Keys queued before the call do not count.
  virtual bool WaitForNewKey(Millis limit) = 0;
  // Shows the frame (only what changed needs to reach the screen). A backend
  // may hold the frame back while the game runs on without waiting, and show
  // it before it waits; the frame outlives every wait, but not the game.
  virtual void Present(const Frame& frame) = 0;
  // The frame presented last reaches the screen now: the game that presented
  // it is about to end.
  virtual void Flush() {}
  virtual void Beep() = 0;
  // A short fixed delay.
  virtual void Delay(Millis duration) = 0;
  // True once for every Ctrl+C (which stands for Ctrl+Alt+Del) since last asked.
  virtual bool TakeInterrupt() = 0;
  virtual Printer& printer() = 0;
  // The time of day, to seed the random generator.
  virtual uint32_t SecondsSinceMidnight() = 0;
  // The window the frames are shown in (a recording notes it).
  virtual WindowSize Window() { return {}; }
  // For presentations that speak the screen rather than show it: rows first
  // to last (1-based) of the frames from now on are a drawing that these
  // lines describe; an empty list ends the description. Showing the screen,
  // a backend ignores it.
  virtual void DescribeDrawing(int firstRow, int lastRow,
                               const std::vector<std::string>& description) {
    (void)firstRow;
    (void)lastRow;
    (void)description;
  }
};

}  // namespace platform
