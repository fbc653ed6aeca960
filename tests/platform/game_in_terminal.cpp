#include "platform/game_in_terminal.hpp"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace testing_support {

// ---------------------------------------------------------------------------
// The screen

namespace {
constexpr int kRows = 25;
constexpr int kColumns = 80;

std::size_t Utf8Length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}
}  // namespace

void ScreenText::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kText:
        if (byte == 0x1B) {
          state_ = State::kEscape;
        } else if (byte < 0x20 || byte == 0x7F) {
          Control(c);
        } else if (byte < 0x80) {
          Put(std::string(1, c));
        } else {
          if (byte >= 0xC0) utf8_.clear();
          utf8_ += c;
          if (utf8_.size() == Utf8Length(static_cast<unsigned char>(utf8_[0]))) {
            Put(utf8_);
            utf8_.clear();
          }
        }
        break;
      case State::kEscape:
        state_ = State::kText;
        if (c == '[') {
          parameters_.clear();
          state_ = State::kCsi;
        } else if (c == '(' || c == ')') {
          state_ = State::kCharset;
        } else if (c == 'M') {
          row_ = std::max(0, row_ - 1);
        }
        break;
      case State::kCharset:
        state_ = State::kText;
        break;
      case State::kCsi:
        if (byte >= 0x40 && byte <= 0x7E) {
          state_ = State::kText;
          Sequence(c);
        } else {
          parameters_ += c;
        }
        break;
    }
  }
}

std::string ScreenText::Row(int row) const {
  std::string text;
  for (const std::string& cell : cells_[static_cast<std::size_t>(row - 1)])
    text += cell.empty() ? " " : cell;
  return text;
}

bool ScreenText::Shows(std::string_view text) const {
  for (int row = 1; row <= kRows; ++row)
    if (Row(row).find(text) != std::string::npos) return true;
  return false;
}

void ScreenText::Put(std::string character) {
  if (wrapPending_) {
    column_ = 0;
    row_ = std::min(row_ + 1, kRows - 1);
    wrapPending_ = false;
  }
  auto& line = cells_[static_cast<std::size_t>(row_)];
  if (inserting_) std::rotate(line.begin() + column_, line.end() - 1, line.end());
  line[static_cast<std::size_t>(column_)] = character;
  last_ = std::move(character);
  if (column_ == kColumns - 1) {
    wrapPending_ = true;
  } else {
    ++column_;
  }
}

void ScreenText::Control(char c) {
  wrapPending_ = false;
  if (c == '\r') column_ = 0;
  if (c == '\n') row_ = std::min(row_ + 1, kRows - 1);
  if (c == '\b') column_ = std::max(0, column_ - 1);
  if (c == '\t') column_ = std::min(kColumns - 1, (column_ / 8 + 1) * 8);
}

int ScreenText::Parameter(std::size_t i, int fallback) const {
  std::size_t start = 0;
  for (std::size_t n = 0; n < i; ++n) {
    start = parameters_.find(';', start);
    if (start == std::string::npos) return fallback;
    ++start;
  }
  const std::string field = parameters_.substr(start, parameters_.find(';', start) - start);
  return field.empty() ? fallback : std::atoi(field.c_str());
}

void ScreenText::Clear(int fromRow, int fromColumn, int toRow, int toColumn) {
  for (int r = fromRow; r <= toRow; ++r)
    for (int c = (r == fromRow ? fromColumn : 0); c <= (r == toRow ? toColumn : kColumns - 1); ++c)
      cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = " ";
}

void ScreenText::Sequence(char final) {
  if (!parameters_.empty() && (parameters_[0] == '?' || parameters_[0] == '>')) return;
  const int n = std::max(1, Parameter(0, 1));
  auto& line = cells_[static_cast<std::size_t>(row_)];
  const auto at = line.begin() + column_;
  wrapPending_ = false;
  switch (final) {
    case 'H':
    case 'f':
      row_ = std::clamp(Parameter(0, 1), 1, kRows) - 1;
      column_ = std::clamp(Parameter(1, 1), 1, kColumns) - 1;
      break;
    case 'A':
      row_ = std::max(0, row_ - n);
      break;
    case 'B':
      row_ = std::min(kRows - 1, row_ + n);
      break;
    case 'C':
      column_ = std::min(kColumns - 1, column_ + n);
      break;
    case 'D':
      column_ = std::max(0, column_ - n);
      break;
    case 'G':
      column_ = std::clamp(n, 1, kColumns) - 1;
      break;
    case 'd':
      row_ = std::clamp(n, 1, kRows) - 1;
      break;
    case 'J':
      if (Parameter(0, 0) == 0) Clear(row_, column_, kRows - 1, kColumns - 1);
      if (Parameter(0, 0) == 1) Clear(0, 0, row_, column_);
      if (Parameter(0, 0) == 2) Clear(0, 0, kRows - 1, kColumns - 1);
      break;
    case 'K':
      if (Parameter(0, 0) == 0) Clear(row_, column_, row_, kColumns - 1);
      if (Parameter(0, 0) == 1) Clear(row_, 0, row_, column_);
      if (Parameter(0, 0) == 2) Clear(row_, 0, row_, kColumns - 1);
      break;
    case 'X':
      Clear(row_, column_, row_, std::min(kColumns - 1, column_ + n - 1));
      break;
    case '@':
      for (int i = 0; i < n; ++i) {
        std::rotate(at, line.end() - 1, line.end());
        *at = " ";
      }
      break;
    case 'P':
      for (int i = 0; i < n; ++i) {
        std::rotate(at, at + 1, line.end());
        line.back() = " ";
      }
      break;
    case 'b':
      for (int i = 0; i < n; ++i) Put(last_);
      break;
    case 'h':
    case 'l':
      if (Parameter(0, 0) == 4) inserting_ = final == 'h';
      break;
    case 'r':
      row_ = column_ = 0;
      break;
    case 'Z':
      column_ = std::max(0, (column_ - 1) / 8 * 8);
      break;
    default:
      break;  // colours and modes leave the text as it is
  }
}

// ---------------------------------------------------------------------------
// The game in its terminal

namespace {

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

bool SetByTest(std::string_view entry) {
  for (std::string_view name : {"TERM=", "LANG=", "LANGUAGE=", "LC_", "NO_COLOR=", "LINES=",
                                "COLUMNS=", "ASAN_OPTIONS=", "UBSAN_OPTIONS="})
    if (entry.substr(0, name.size()) == name) return true;
  return false;
}

std::vector<std::string> GameEnvironment(const GameSetup& setup) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!SetByTest(*entry)) variables.emplace_back(*entry);
  variables.emplace_back("TERM=xterm");
  // Under the sanitizers the game's own fault handlers must run.
  for (const char* name : {"ASAN_OPTIONS=", "UBSAN_OPTIONS="})
    variables.emplace_back(std::string(name) +
                           "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                           "handle_abort=0:handle_sigtrap=0");
  for (const auto& variable : setup.environment) {
    const std::string prefix = variable.first + "=";
    std::erase_if(variables, [&](const std::string& v) { return v.rfind(prefix, 0) == 0; });
    variables.push_back(prefix + variable.second);
  }
  return variables;
}

// The modes a fresh terminal has, as a shell would leave them.
termios FreshModes() {
  int master = -1;
  int slave = -1;
  termios modes{};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("no pseudo-terminal");
  tcgetattr(slave, &modes);
  close(master);
  close(slave);
  return modes;
}

}  // namespace

std::string GameBinary() {
  return IH_GAME_BINARY;
}

bool HavePseudoTerminals() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  close(master);
  close(slave);
  return true;
}

GameInTerminal::GameInTerminal(const GameSetup& setup) : before_(FreshModes()) {
  std::vector<std::string> arguments{GameBinary()};
  arguments.insert(arguments.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<std::string> environment = GameEnvironment(setup);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  winsize size{setup.rows, setup.columns, 0, 0};
  termios modes = before_;
  pid_ = forkpty(&master_, nullptr, &modes, &size);
  if (pid_ < 0) throw std::runtime_error("cannot start the game in a terminal");
  if (pid_ == 0) {
    if (chdir(setup.directory.c_str()) != 0) _exit(126);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (setup.fileSizeLimit) {
      const auto bytes = static_cast<rlim_t>(*setup.fileSizeLimit);
      const rlimit fileSize{bytes, bytes};
      setrlimit(RLIMIT_FSIZE, &fileSize);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &fallback, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

GameInTerminal::~GameInTerminal() {
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool GameInTerminal::Read(std::chrono::milliseconds wait) {
  pollfd fd{master_, POLLIN, 0};
  if (master_ < 0 || poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buffer[4096];
  const ssize_t count = read(master_, buffer, sizeof buffer);
  if (count <= 0) {
    // The game's side is closed and nothing is left to read.
    poll(nullptr, 0, static_cast<int>(wait.count()));
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(count));
  screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(count)));
  return true;
}

bool GameInTerminal::WaitForScreen(std::string_view text, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!screen_.Shows(text)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    Read(20ms);
  }
  return true;
}

std::optional<std::size_t> GameInTerminal::WaitForOutput(std::string_view text, std::size_t from,
                                                         std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (const std::size_t at = output_.find(text, from); at != std::string::npos) return at;
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    Read(20ms);
  }
}

void GameInTerminal::Settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  auto quietSince = std::chrono::steady_clock::now();
  std::size_t seen = output_.size();
  while (std::chrono::steady_clock::now() < end) {
    Read(20ms);
    const auto now = std::chrono::steady_clock::now();
    if (output_.size() != seen) {
      seen = output_.size();
      quietSince = now;
    } else if (now - quietSince >= quiet) {
      return;
    }
  }
}

void GameInTerminal::Type(std::string_view bytes) {
  if (master_ >= 0) [[maybe_unused]]
    const ssize_t written = write(master_, bytes.data(), bytes.size());
}

void GameInTerminal::Signal(int signal) {
  kill(pid_, signal);
}

void GameInTerminal::Resize(unsigned short rows, unsigned short columns) {
  const winsize size{rows, columns, 0, 0};
  ioctl(master_, TIOCSWINSZ, &size);
}

void GameInTerminal::CloseTerminal() {
  close(master_);
  master_ = -1;
}

std::optional<int> GameInTerminal::Ended(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      while (master_ >= 0 && Read(0ms)) {
      }
      return status;
    }
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      ended_ = true;
      return std::nullopt;
    }
    Read(20ms);
  }
}

termios GameInTerminal::modesNow() const {
  termios modes{};
  if (master_ >= 0) tcgetattr(master_, &modes);
  return modes;
}

}  // namespace testing_support
