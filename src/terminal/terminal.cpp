// The terminal backend. ncurses only draws; the keyboard is read from fd 0
// with read() so that every byte is decoded here and the end of input is seen
// for certain. Signal handlers only set flags and wake the wait, which then
// does the work.
#define NCURSES_WIDECHAR 1
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif

#include "terminal/terminal.hpp"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "terminal/terminal_charset.hpp"
#include "terminal/terminal_colors.hpp"
#include "terminal/terminal_keys.hpp"
#include "terminal/terminal_signals.hpp"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long an Esc waits for the rest of a sequence before it counts as the
// Esc key.
constexpr Millis kEscapeWait{40};

// A frame presented while the game runs on without waiting (keys already
// typed, a replay as fast as possible) reaches the screen only when it can
// be seen: before the backend waits, and otherwise at most this often.
constexpr Clock::duration kFrameInterval = std::chrono::microseconds(16667);

static_assert(COLOR_BLACK == 0 && COLOR_RED == 1 && COLOR_GREEN == 2 && COLOR_YELLOW == 3 &&
                  COLOR_BLUE == 4 && COLOR_MAGENTA == 5 && COLOR_CYAN == 6 && COLOR_WHITE == 7,
              "StyleForCell gives curses colour numbers");

std::atomic<bool> g_backendExists{false};

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The locale the environment asks for, as the C library looks it up.
std::string RequestedLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// Takes the environment's locale and settles how characters are drawn. UTF-8
// output needs a UTF-8 character type even when the environment names no
// locale.
Charset ChooseCharset(Charset requested) {
  std::setlocale(LC_ALL, "");
  Charset charset = requested;
  if (charset == Charset::kAutomatic) {
    const char* loaded = std::setlocale(LC_CTYPE, nullptr);
    const char* codeset = nl_langinfo(CODESET);
    charset = AutomaticCharset(loaded != nullptr ? loaded : "C", codeset != nullptr ? codeset : "",
                               RequestedLocale());
  }
  if (charset == Charset::kUtf8 && !LocaleIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
  return charset;
}

bool ColorsRefused() {
  const char* noColor = std::getenv("NO_COLOR");
  return noColor != nullptr && *noColor != '\0';
}

bool LocaleCanShow(wchar_t c) {
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  return std::wcrtomb(bytes, c, &state) != static_cast<std::size_t>(-1);
}

int PollTimeout(Clock::duration left) {
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<Millis>(left).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// What is sent for one code page 437 character.
struct Glyph {
  wchar_t ch = L' ';
  bool lineDrawing = false;  // ch is a letter of the terminal's line-drawing set
};

class TerminalPlatform final : public Platform {
 public:
  TerminalPlatform(Printer& printer, const TerminalOptions& options);
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  std::optional<Key> PollKey() override;
  bool WaitForKey(std::optional<Millis> limit) override;
  bool WaitForNewKey(Millis limit) override;
  void Present(const Frame& frame) override;
  void Flush() override { DrawPending(); }
  void Beep() override { beep(); }
  void Delay(Millis duration) override;
  bool TakeInterrupt() override;
  Printer& printer() override { return printer_; }
  uint32_t SecondsSinceMidnight() override;
  WindowSize Window() override { return {COLS, LINES}; }

 private:
  void StartCurses();
  void ChooseGlyphs();
  Glyph GlyphFor(uint8_t c) const;
  void Pump(std::optional<Clock::time_point> deadline);
  void TakeInArrivedInput();
  void ReadInput(short events);
  void HandleSignals();
  void Stop();
  void Resume();
  void Resize();
  void RedrawAll();
  void Redraw();
  void ShowTooSmall();
  void Draw(const Frame& frame);
  void DrawPending();
  void DrawCell(int row, int column, const Cell& cell);
  short PairFor(const TerminalStyle& style);

  Printer& printer_;
  Charset charset_;
  SCREEN* screen_ = nullptr;
  KeyDecoder decoder_;
  Clock::time_point escapeDeadline_{};
  uint64_t bytesRead_ = 0;
  int interrupts_ = 0;
  bool inputClosed_ = false;
  bool tooSmall_ = false;
  bool fullRedraw_ = true;
  std::optional<Frame> last_;  // the frame the game presented last
  bool pending_ = false;       // last_ is not on the screen yet
  Clock::time_point drawnAt_{};
  std::optional<Frame> shown_;  // what the curses screen holds now
  ColorPairs pairs_{0};
  bool colors_ = false;
  short blankPair_ = 0;
  std::array<Glyph, 256> glyphs_{};
};

TerminalPlatform::TerminalPlatform(Printer& printer, const TerminalOptions& options)
    : printer_(printer) {
  if (auto problem = TerminalProblem()) throw std::runtime_error(*problem);
  if (g_backendExists.exchange(true)) throw std::logic_error("a terminal backend exists already");
  charset_ = ChooseCharset(options.charset);
  termios shellModes{};
  const bool haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
  try {
    TakeOverSignals();
  } catch (...) {
    g_backendExists = false;
    throw;
  }
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    GiveBackSignals();
    g_backendExists = false;
    throw std::runtime_error("the terminal cannot be set up for the game");
  }
  StartCurses();
  // Until it has once come back from endwin(), ncurses sends what it holds at
  // every cursor move (tens of bytes a write); coming back once here, before
  // anything is drawn, makes every frame one write.
  endwin();
  SaveRestoreSequences(haveShellModes ? &shellModes : nullptr);
  MarkTerminalActive();
  ChooseGlyphs();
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
  colors_ = has_colors() && !ColorsRefused();
  if (colors_) {
    start_color();
    pairs_ = ColorPairs(COLOR_PAIRS > SHRT_MAX ? SHRT_MAX : COLOR_PAIRS);
    blankPair_ = PairFor(StyleForCell(7, 0, COLORS));
  }
  // Around the 80 x 25 area and under the size message: blanks in explicit
  // black, never the terminal's default colours.
  wbkgdset(stdscr, static_cast<chtype>(' ') | COLOR_PAIR(blankPair_));
}

void TerminalPlatform::ChooseGlyphs() {
  for (int c = 0; c < 256; ++c) glyphs_[c] = GlyphFor(static_cast<uint8_t>(c));
}

Glyph TerminalPlatform::GlyphFor(uint8_t c) const {
  const auto unicode = static_cast<wchar_t>(Cp437ToUnicode(c));
  const auto standIn = static_cast<wchar_t>(AsciiStandIn(c));
  switch (charset_) {
    case Charset::kUtf8:
    case Charset::kAutomatic:
      return {unicode, false};
    case Charset::kAscii:
      return {standIn, false};
    case Charset::kLineDrawing:
      break;
  }
  if (c >= 0x20 && c < 0x7F) return {unicode, false};
  // The terminal has a letter's line-drawing form when its description maps
  // it into the alternate character set.
  for (const char letter : LineDrawingLetters(c)) {
    if (NCURSES_ACS(letter) & A_ALTCHARSET) return {static_cast<wchar_t>(letter), true};
  }
  if (c != 0 && LocaleCanShow(unicode)) return {unicode, false};
  return {standIn, false};
}

TerminalPlatform::~TerminalPlatform() {
  // The last frame reaches the screen before the terminal is given back, as
  // every frame did when each was drawn at once.
  try {
    DrawPending();
  } catch (...) {
  }
  RestoreTerminal();
  GiveBackSignals();
  delscreen(screen_);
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
  // Keys that have reached the terminal before the call were queued before
  // it, even if they have not been read yet.
  TakeInArrivedInput();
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
  DrawPending();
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
  pending_ = true;
  if (Clock::now() - drawnAt_ >= kFrameInterval) DrawPending();
}

void TerminalPlatform::DrawPending() {
  if (!pending_ || !last_ || tooSmall_ || !TerminalIsActive()) return;
  Draw(*last_);
}

// Waits once, without using the processor, for input, a signal or the
// deadline (whichever comes first; an unfinished escape sequence brings the
// deadline forward), and takes in what came.
void TerminalPlatform::Pump(std::optional<Clock::time_point> deadline) {
  HandleSignals();
  std::optional<Clock::time_point> wake = deadline;
  if (decoder_.Pending() && (!wake || escapeDeadline_ < *wake)) wake = escapeDeadline_;
  // What was presented goes out before the backend sleeps.
  if (pending_ && (!wake || *wake > Clock::now())) DrawPending();
  const int timeout = wake ? PollTimeout(*wake - Clock::now()) : -1;
  pollfd fds[2] = {{inputClosed_ ? -1 : STDIN_FILENO, POLLIN, 0},
                   {SignalWakeDescriptor(), POLLIN, 0}};
  const int ready = poll(fds, 2, timeout);
  if (ready < 0 && errno != EINTR) {
    inputClosed_ = true;
    throw InputClosed{};
  }
  if (ready > 0) {
    if (fds[1].revents != 0) DrainSignalWake();
    if (fds[0].revents != 0) ReadInput(fds[0].revents);
  }
  if (decoder_.Pending() && Clock::now() >= escapeDeadline_) decoder_.Expire();
  interrupts_ += decoder_.TakeInterrupts();
  if (decoder_.TakeRedrawRequests() > 0) RedrawAll();
  if (decoder_.TakeSuspendRequests() > 0) SuspendProcessGroup();
  HandleSignals();
}

// Reads until nothing more is waiting, without waiting itself.
void TerminalPlatform::TakeInArrivedInput() {
  uint64_t before = 0;
  do {
    before = bytesRead_;
    Pump(Clock::now());
  } while (bytesRead_ != before && !inputClosed_);
}

void TerminalPlatform::ReadInput(short events) {
  if ((events & POLLNVAL) == 0) {
    uint8_t buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      bytesRead_ += static_cast<uint64_t>(n);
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
  ThrowOnExitSignal();
  if (TakeStopRequest()) Stop();
  if (TakeContinued()) Resume();
  if (TakeResized()) Resize();
}

// A stop (Ctrl+Z, or sent from outside) gives the terminal back to the
// shell first; the screen comes back when the game is continued.
void TerminalPlatform::Stop() {
  RestoreTerminal();
  struct sigaction ours {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  TakeContinued();
  Resume();
}

void TerminalPlatform::Resume() {
  reset_prog_mode();
  MarkTerminalActive();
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
  // Keys typed while the size message shows are for no prompt; those queued
  // before it stay.
  decoder_.SetDiscarding(tooSmall_);
  fullRedraw_ = true;
  Redraw();
}

// Ctrl+L: the whole screen is sent again, whatever the terminal holds.
void TerminalPlatform::RedrawAll() {
  clearok(curscr, TRUE);
  fullRedraw_ = true;
  Redraw();
}

void TerminalPlatform::Redraw() {
  if (!TerminalIsActive()) return;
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
  pending_ = false;
  drawnAt_ = Clock::now();
  const int row = std::clamp(frame.cursorRow, 1, kRows);
  const int column = std::clamp(frame.cursorColumn, 1, kColumns);
  wmove(stdscr, row - 1, column - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalPlatform::DrawCell(int row, int column, const Cell& cell) {
  const TerminalStyle style =
      colors_ ? StyleForCell(cell.fg, cell.bg, COLORS) : MonochromeStyle(cell.fg, cell.bg);
  const Glyph& glyph = glyphs_[cell.ch];
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.blink) attributes |= A_BLINK;
  if (style.underline) attributes |= A_UNDERLINE;
  if (style.reverse) attributes |= A_REVERSE;
  if (glyph.lineDrawing) attributes |= A_ALTCHARSET;
  const short pair = colors_ ? PairFor(style) : 0;
  const wchar_t text[2] = {glyph.ch, L'\0'};
  cchar_t shown;
  setcchar(&shown, text, attributes, pair, nullptr);
  // The bottom right cell of an 80 x 25 window reports an error because the
  // cursor cannot move on, but the cell is drawn.
  mvwadd_wch(stdscr, row, column, &shown);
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

std::string PlainTextForTerminal(std::string_view cp437, const TerminalOptions& options) {
  const Charset charset = ChooseCharset(options.charset);
  std::string text;
  for (const char c : cp437) {
    const auto code = static_cast<uint8_t>(c);
    if (code < 0x80 || charset == Charset::kAscii) {
      text += code < 0x80 ? c : AsciiStandIn(code);
    } else if (charset != Charset::kLineDrawing) {
      AppendCp437AsUtf8(text, code);
    } else {
      std::mbstate_t state{};
      char bytes[MB_LEN_MAX];
      const std::size_t length =
          std::wcrtomb(bytes, static_cast<wchar_t>(Cp437ToUnicode(code)), &state);
      if (length == static_cast<std::size_t>(-1)) {
        text += AsciiStandIn(code);
      } else {
        text.append(bytes, length);
      }
    }
  }
  return text;
}

std::unique_ptr<Platform> MakeTerminalPlatform(Printer& printer, const TerminalOptions& options) {
  return std::make_unique<TerminalPlatform>(printer, options);
}

}  // namespace platform
