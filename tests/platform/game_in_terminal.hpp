// The built game run in a pseudo-terminal of its own, as a player runs it:
// the test types keys, sends signals, resizes or closes the terminal, reads
// the screen (through a small emulation of what ncurses sends to an xterm)
// and sees how the game ended and what it left the terminal in.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

using namespace std::chrono_literals;

// The text on an 80 x 25 screen, kept from the bytes sent to it.
class ScreenText {
 public:
  void Feed(std::string_view bytes);
  // Row 1 to 25 as UTF-8; line-drawing characters as their letters.
  std::string Row(int row) const;
  bool Shows(std::string_view text) const;

 private:
  void Put(std::string character);
  void Control(char c);
  void Sequence(char final);
  int Parameter(std::size_t i, int fallback) const;
  void Clear(int fromRow, int fromColumn, int toRow, int toColumn);

  std::array<std::array<std::string, 80>, 25> cells_{};
  int row_ = 0;
  int column_ = 0;
  bool wrapPending_ = false;
  bool inserting_ = false;
  std::string last_ = " ";
  // Parser state: plain text, after Esc, inside "Esc [", after "Esc (".
  enum class State { kText, kEscape, kCsi, kCharset } state_ = State::kText;
  std::string parameters_;
  std::string utf8_;
};

struct GameSetup {
  std::vector<std::string> arguments;
  // Variables set for the game; TERM is xterm and no locale or NO_COLOR is
  // set unless given here.
  std::vector<std::pair<std::string, std::string>> environment;
  unsigned short rows = 25;
  unsigned short columns = 80;
  // Where the game runs (its saved game and core files land there).
  std::string directory = ".";
  // A file-size limit in bytes for the game, or none.
  std::optional<long> fileSizeLimit;
  // The game runs as the foreground job of a small job-control shell, as
  // from an interactive shell: its own process group, which a stop really
  // stops. While the game is stopped the shell has the terminal; a line
  // typed then (Enter) is its "fg". The shell ends as the game does.
  bool asAJob = false;
};

class GameInTerminal {
 public:
  explicit GameInTerminal(const GameSetup& setup);
  ~GameInTerminal();
  GameInTerminal(const GameInTerminal&) = delete;
  GameInTerminal& operator=(const GameInTerminal&) = delete;

  // Reads until the screen shows the text; false when it did not within the limit.
  bool WaitForScreen(std::string_view text, std::chrono::milliseconds limit = 20s);
  // Reads until the game's output from byte `from` on holds the text; where
  // it starts, or nothing when it did not come within the limit.
  std::optional<std::size_t> WaitForOutput(std::string_view text, std::size_t from,
                                           std::chrono::milliseconds limit = 20s);
  // Reads until the game has sent nothing for the quiet time (or the limit passed).
  void Settle(std::chrono::milliseconds quiet = 300ms, std::chrono::milliseconds limit = 10s);
  void Type(std::string_view bytes);
  void Signal(int signal);
  void Resize(unsigned short rows, unsigned short columns);
  void CloseTerminal();
  // Reads until the game ends; its wait status, or nothing when it did not
  // end within the limit (it is then killed).
  std::optional<int> Ended(std::chrono::milliseconds limit = 20s);
  // Reads until the game is stopped (a job's); false when it was not within the limit.
  bool WaitUntilStopped(std::chrono::milliseconds limit = 10s);

  // Everything the game has sent, and the screen it makes.
  const std::string& output() const { return output_; }
  const ScreenText& screen() const { return screen_; }
  // The terminal's modes when the game started and now.
  const termios& modesBefore() const { return before_; }
  termios modesNow() const;
  // The game's process (signals go to it).
  pid_t pid() const { return game_; }

 private:
  // Takes in what the game sends within the time; true when something came.
  bool Read(std::chrono::milliseconds wait);

  int master_ = -1;
  pid_t pid_ = -1;   // the game, or its shell when it runs as a job
  pid_t game_ = -1;  // the game
  bool ended_ = false;
  termios before_{};
  std::string output_;
  ScreenText screen_;
};

// Where the game's executable is.
std::string GameBinary();

// Whether the system can make pseudo-terminals.
bool HavePseudoTerminals();

}  // namespace testing_support
