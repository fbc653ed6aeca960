// The terminal backend. ncurses only draws; the keyboard is read from fd 0
// with read() so that every byte is decoded here and the end of input is seen
// for certain. Signal handlers only set flags and write to a self-pipe that
// wakes the wait, which then does the work.
#define NCURSES_WIDECHAR 1
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif

#include "platform/terminal.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

namespace platform {

// ---------------------------------------------------------------------------
// Colours

namespace {
// IBM palette order (black, blue, green, cyan, red, magenta, brown, white)
// to the ANSI order curses numbers its colours in.
constexpr std::array<int, 8> kIbmToCurses = {0, 4, 2, 6, 1, 5, 3, 7};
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

int ColorPairs::Pair(int foreground, int background, bool& fresh) {
  int& pair = pairs_[foreground & 15][background & 7];
  fresh = false;
  if (pair != 0) return pair;
  if (next_ >= available_) return 1;
  pair = next_++;
  fresh = true;
  return pair;
}

bool HaveTerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

// ---------------------------------------------------------------------------
// The terminal

namespace {

using Clock = std::chrono::steady_clock;

// How long an Esc waits for the rest of a sequence before it counts as the
// Esc key.
constexpr Millis kEscapeWait{40};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers need lock-free atomics");
static_assert(COLOR_BLACK == 0 && COLOR_RED == 1 && COLOR_GREEN == 2 && COLOR_YELLOW == 3 &&
                  COLOR_BLUE == 4 && COLOR_MAGENTA == 5 && COLOR_CYAN == 6 && COLOR_WHITE == 7,
              "StyleForCell gives curses colour numbers");

// What the signal handlers touch: atomics and plain descriptors only.
int g_wakeRead = -1;
int g_wakeWrite = -1;
std::atomic<int> g_exitSignal{0};
std::atomic<bool> g_resized{false};
std::atomic<bool> g_stopRequested{false};
std::atomic<bool> g_continued{false};
// True while the terminal is in the game's mode and must be restored.
std::atomic<bool> g_cursesActive{false};
std::atomic<bool> g_backendExists{false};

// For restoring after a crash, where ncurses must not be called: the terminal
// modes from before start-up and the terminal's own reset sequences.
termios g_savedModes{};
bool g_haveSavedModes = false;
char g_resetBytes[256];
std::size_t g_resetLength = 0;

constexpr std::array<int, 3> kExitSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array<int, 12> kHandledSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGWINCH,
                                                 SIGTSTP, SIGCONT, SIGPIPE, SIGSEGV,
                                                 SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};

void WakeWait() {
  if (g_wakeWrite < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(g_wakeWrite, &byte, 1);
}

void OnExitSignal(int signal) {
  const int savedErrno = errno;
  int none = 0;
  g_exitSignal.compare_exchange_strong(none, signal);
  WakeWait();
  errno = savedErrno;
}

void OnFlagSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGWINCH) g_resized = true;
  if (signal == SIGTSTP) g_stopRequested = true;
  if (signal == SIGCONT) g_continued = true;
  WakeWait();
  errno = savedErrno;
}

void OnCrashSignal(int signal) {
  if (g_cursesActive.exchange(false)) {
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, g_resetBytes, g_resetLength);
    if (g_haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &g_savedModes);
  }
  // SA_RESETHAND has put the default action back: the signal ends the
  // process once this handler returns.
  raise(signal);
}

// Leaves the game's terminal mode; safe to call any number of times.
void RestoreTerminal() {
  if (g_cursesActive.exchange(false)) endwin();
}

void InstallHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

void InstallHandlers() {
  for (int signal : kExitSignals) InstallHandler(signal, OnExitSignal, SA_RESTART);
  for (int signal : {SIGWINCH, SIGTSTP, SIGCONT}) InstallHandler(signal, OnFlagSignal, SA_RESTART);
  for (int signal : kCrashSignals) InstallHandler(signal, OnCrashSignal, SA_RESETHAND);
  InstallHandler(SIGPIPE, SIG_IGN, 0);
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The screen draws code page 437 as Unicode, so the output needs UTF-8 even
// when the environment names no locale.
void ChooseLocale() {
  std::setlocale(LC_ALL, "");
  if (!LocaleIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Keeps the terminal's sequences for leaving colour, cursor and screen modes,
// without the "$<n>" padding marks terminfo may carry.
void SaveResetBytes() {
  g_resetLength = 0;
  for (const char* name : {"sgr0", "cnorm", "rmcup"}) {
    const char* capability = tigetstr(name);
    if (capability == nullptr || capability == reinterpret_cast<char*>(-1)) continue;
    for (const char* p = capability; *p != '\0'; ++p) {
      if (p[0] == '$' && p[1] == '<') {
        const char* end = std::strchr(p, '>');
        if (end != nullptr) {
          p = end;
          continue;
        }
      }
      if (g_resetLength < sizeof g_resetBytes) g_resetBytes[g_resetLength++] = *p;
    }
  }
}

// main() shows the message, under the program's name.
[[noreturn]] void Fail(const std::string& message) {
  throw std::runtime_error("cannot use the terminal: " + message);
}

int PollTimeout(Clock::duration left) {
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<Millis>(left).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

class TerminalPlatform final : public Platform {
 public:
  explicit TerminalPlatform(Printer& printer);
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  std::optional<Key> PollKey() override;
  bool WaitForKey(std::optional<Millis> limit) override;
  bool WaitForNewKey(Millis limit) override;
  void Present(const Frame& frame) override;
  void Beep() override { beep(); }
  void Delay(Millis duration) override;
  bool TakeInterrupt() override;
  Printer& printer() override { return printer_; }
  uint32_t SecondsSinceMidnight() override;

 private:
  void StartCurses();
  void Pump(std::optional<Clock::time_point> deadline);
  void ReadInput(short events);
  void HandleSignals();
  void Stop();
  void Resume();
  void Resize();
  void Redraw();
  void ShowTooSmall();
  void Draw(const Frame& frame);
  void DrawCell(int row, int column, const Cell& cell);
  short PairFor(const TerminalStyle& style);

  Printer& printer_;
  SCREEN* screen_ = nullptr;
  std::array<struct sigaction, kHandledSignals.size()> savedActions_{};
  KeyDecoder decoder_;
  Clock::time_point escapeDeadline_{};
  int interrupts_ = 0;
  bool inputClosed_ = false;
  bool tooSmall_ = false;
  bool fullRedraw_ = true;
  std::optional<Frame> last_;   // the frame the game presented last
  std::optional<Frame> shown_;  // what the curses screen holds now
  ColorPairs pairs_{0};
  bool colors_ = false;
  short blankPair_ = 0;
};

TerminalPlatform::TerminalPlatform(Printer& printer) : printer_(printer) {
  if (!HaveTerminal()) Fail("standard input and output must be a terminal");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') Fail("TERM is not set");
  if (g_backendExists.exchange(true)) throw std::logic_error("a terminal backend exists already");

  ChooseLocale();
  g_haveSavedModes = tcgetattr(STDIN_FILENO, &g_savedModes) == 0;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0) {
    g_backendExists = false;
    Fail(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    g_backendExists = false;
    Fail(std::string("the terminal type \"") + term + "\" is unknown or unusable");
  }
  g_wakeRead = pipeEnds[0];
  g_wakeWrite = pipeEnds[1];
  g_exitSignal = 0;
  g_resized = g_stopRequested = g_continued = false;
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
    sigaction(kHandledSignals[i], nullptr, &savedActions_[i]);
  }
  StartCurses();
  SaveResetBytes();
  g_cursesActive = true;
  static const bool restoreAtExit = std::atexit(RestoreTerminal) == 0;
  (void)restoreAtExit;
  InstallHandlers();
  Resize();
}

void TerminalPlatform::StartCurses() {
  set_term(screen_);
  raw();
  noecho();
  nonl();
  meta(stdscr, TRUE);
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  // Keys typed while the screen is updated must not cut the update short.
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  curs_set(1);
  colors_ = has_colors();
  if (colors_) {
    start_color();
    pairs_ = ColorPairs(COLOR_PAIRS > SHRT_MAX ? SHRT_MAX : COLOR_PAIRS);
    blankPair_ = PairFor(StyleForCell(7, 0, COLORS));
  }
  // Around the 80 x 25 area and under the size message: blanks in explicit
  // black, never the terminal's default colours.
  wbkgdset(stdscr, static_cast<chtype>(' ') | COLOR_PAIR(blankPair_));
}

TerminalPlatform::~TerminalPlatform() {
  RestoreTerminal();
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
    sigaction(kHandledSignals[i], &savedActions_[i], nullptr);
  }
  delscreen(screen_);
  close(g_wakeRead);
  close(g_wakeWrite);
  g_wakeRead = g_wakeWrite = -1;
  g_backendExists = false;
}

std::optional<Key> TerminalPlatform::PollKey() {
  Pump(Clock::now());
  return decoder_.Take();
}

bool TerminalPlatform::WaitForKey(std::optional<Millis> limit) {
  std::optional<Clock::time_point> deadline;
  if (limit) deadline = Clock::now() + *limit;
  while (true) {
    if (decoder_.HasKey()) return true;
    if (interrupts_ > 0) return false;
    if (deadline && Clock::now() >= *deadline) return false;
    if (inputClosed_) throw InputClosed{};
    Pump(deadline);
  }
}

bool TerminalPlatform::WaitForNewKey(Millis limit) {
  const auto deadline = Clock::now() + limit;
  const uint64_t keysBefore = decoder_.Decoded();
  const int interruptsBefore = interrupts_;
  while (true) {
    if (decoder_.Decoded() > keysBefore && decoder_.HasKey()) return true;
    if (interrupts_ > interruptsBefore) return false;
    if (Clock::now() >= deadline) return false;
    if (inputClosed_) throw InputClosed{};
    Pump(deadline);
  }
}

void TerminalPlatform::Delay(Millis duration) {
  const auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline) Pump(deadline);
}

bool TerminalPlatform::TakeInterrupt() {
  Pump(Clock::now());
  if (interrupts_ == 0) return false;
  --interrupts_;
  return true;
}

uint32_t TerminalPlatform::SecondsSinceMidnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

void TerminalPlatform::Present(const Frame& frame) {
  last_ = frame;
  HandleSignals();
  // The game stands still until the window is large enough again.
  while (tooSmall_) {
    if (inputClosed_) throw InputClosed{};
    Pump(std::nullopt);
  }
  Draw(frame);
}

// Waits once, without using the processor, for input, a signal or the
// deadline (whichever comes first; an unfinished escape sequence brings the
// deadline forward), and takes in what came.
void TerminalPlatform::Pump(std::optional<Clock::time_point> deadline) {
  HandleSignals();
  std::optional<Clock::time_point> wake = deadline;
  if (decoder_.Pending() && (!wake || escapeDeadline_ < *wake)) wake = escapeDeadline_;
  const int timeout = wake ? PollTimeout(*wake - Clock::now()) : -1;
  pollfd fds[2] = {{inputClosed_ ? -1 : STDIN_FILENO, POLLIN, 0}, {g_wakeRead, POLLIN, 0}};
  const int ready = poll(fds, 2, timeout);
  if (ready < 0 && errno != EINTR) {
    inputClosed_ = true;
    throw InputClosed{};
  }
  if (ready > 0) {
    if (fds[1].revents != 0) {
      char drain[64];
      while (read(g_wakeRead, drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents != 0) ReadInput(fds[0].revents);
  }
  if (decoder_.Pending() && Clock::now() >= escapeDeadline_) decoder_.Expire();
  interrupts_ += decoder_.TakeInterrupts();
  if (tooSmall_) decoder_.DropKeys();
  HandleSignals();
}

void TerminalPlatform::ReadInput(short events) {
  if ((events & POLLNVAL) == 0) {
    uint8_t buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buffer[i]);
      if (decoder_.Pending()) escapeDeadline_ = Clock::now() + kEscapeWait;
      return;
    }
    const bool retry = n < 0 && (errno == EINTR || errno == EAGAIN);
    if (retry && (events & (POLLHUP | POLLERR)) == 0) return;
  }
  // End of file, hang-up or a read error: no key can come any more.
  inputClosed_ = true;
  if (decoder_.Pending()) decoder_.Expire();
}

void TerminalPlatform::HandleSignals() {
  if (const int signal = g_exitSignal.load()) {
    RestoreTerminal();
    throw TerminalSignal{signal};
  }
  if (g_stopRequested.exchange(false)) Stop();
  if (g_continued.exchange(false)) Resume();
  if (g_resized.exchange(false)) Resize();
}

// Ctrl+Z is an ordinary key in raw mode, but a stop sent from outside gives
// the terminal back to the shell first.
void TerminalPlatform::Stop() {
  RestoreTerminal();
  struct sigaction ours {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  g_continued = false;
  Resume();
}

void TerminalPlatform::Resume() {
  reset_prog_mode();
  g_cursesActive = true;
  clearok(curscr, TRUE);
  Resize();
}

void TerminalPlatform::Resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resizeterm(size.ws_row, size.ws_col);
    clearok(curscr, TRUE);
  }
  tooSmall_ = LINES < kRows || COLS < kColumns;
  fullRedraw_ = true;
  Redraw();
}

void TerminalPlatform::Redraw() {
  if (!g_cursesActive) return;
  if (tooSmall_) {
    ShowTooSmall();
  } else if (last_) {
    Draw(*last_);
  } else {
    werase(stdscr);
    wnoutrefresh(stdscr);
    doupdate();
  }
}

void TerminalPlatform::ShowTooSmall() {
  const std::string message = "Please make the window at least 80 x 25 (now " +
                              std::to_string(COLS) + " x " + std::to_string(LINES) + ").";
  werase(stdscr);
  wattr_set(stdscr, A_NORMAL, blankPair_, nullptr);
  mvwaddstr(stdscr, 0, 0, message.c_str());
  wnoutrefresh(stdscr);
  doupdate();
  shown_.reset();
}

void TerminalPlatform::Draw(const Frame& frame) {
  const bool full = fullRedraw_ || !shown_;
  if (full) werase(stdscr);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const Cell& cell = frame.cells[row][column];
      if (full || cell != shown_->cells[row][column]) DrawCell(row, column, cell);
    }
  }
  shown_ = frame;
  fullRedraw_ = false;
  const int row = std::clamp(frame.cursorRow, 1, kRows);
  const int column = std::clamp(frame.cursorColumn, 1, kColumns);
  wmove(stdscr, row - 1, column - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalPlatform::DrawCell(int row, int column, const Cell& cell) {
  const TerminalStyle style = StyleForCell(cell.fg, cell.bg, COLORS);
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.blink) attributes |= A_BLINK;
  const short pair = colors_ ? PairFor(style) : 0;
  const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
  cchar_t glyph;
  setcchar(&glyph, text, attributes, pair, nullptr);
  // The bottom right cell of an 80 x 25 window reports an error because the
  // cursor cannot move on, but the cell is drawn.
  mvwadd_wch(stdscr, row, column, &glyph);
}

short TerminalPlatform::PairFor(const TerminalStyle& style) {
  bool fresh = false;
  const int pair = pairs_.Pair(style.foreground, style.background, fresh);
  if (fresh) {
    init_pair(static_cast<short>(pair), static_cast<short>(style.foreground),
              static_cast<short>(style.background));
  }
  return static_cast<short>(pair);
}

}  // namespace

std::unique_ptr<Platform> MakeTerminalPlatform(Printer& printer) {
  return std::make_unique<TerminalPlatform>(printer);
}

}  // namespace platform
