/*
 * Runs a program inside a pseudo-terminal and lets a test drive it from the master side. The
 * constructor settles arguments, environment and modes, then forks; with asAJob a small shell
 * process sits between test and game and sends the game's pid back through a pipe. What the game
 * prints comes in through Read, which feeds the raw output and the emulated screen alike, and the
 * waiting methods call it in 20 ms steps until their condition or limit is met. Signals go to the
 * game, while the wait status comes from the direct child, which may be the shell.
 */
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
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace testing_support {

// ---------------------------------------------------------------------------
// The game in its terminal

namespace {

// The result points into the strings of texts, so that vector must outlive it unchanged. The
// closing null is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Matches by prefix: "TERM=" leaves TERMINAL=x alone, while "LC_" without an equals sign catches
// LC_ALL, LC_CTYPE and the like.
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
    // The equals sign keeps LANG from also removing LANGUAGE=de. Erasing before adding lets the
    // setup win: given TERM and dumb, TERM=xterm goes and TERM=dumb comes in.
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

namespace {

// Ignored signals and the signal mask survive execve, so without this the game would inherit them
// from the test program or the job shell. SIGKILL and SIGSTOP refuse the change, and that result
// is ignored.
void DefaultSignals() {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &fallback, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The job-control shell, in the child that leads the terminal's session:
// starts the game as its foreground job, gives the terminal back to it on
// Enter after a stop, and ends as the game ends. The game's pid goes to the
// test through the pipe.
[[noreturn]] void RunAsAJob(char* const* argv, char* const* envp, int pidPipe) {
  signal(SIGTTOU, SIG_IGN);  // a shell hands the terminal over from any group
  const pid_t game = fork();
  if (game < 0) _exit(126);
  if (game == 0) {
    setpgid(0, 0);
    // Taking the terminal from a background group needs SIGTTOU still ignored, as inherited from
    // the shell, so the signals are reset after this step.
    tcsetpgrp(STDIN_FILENO, getpid());
    DefaultSignals();
    execve(argv[0], argv, envp);
    _exit(127);
  }
  // Parent and child both set the group and the foreground, so the order in which they run does
  // not matter.
  setpgid(game, game);
  tcsetpgrp(STDIN_FILENO, game);
  [[maybe_unused]] const ssize_t sent = write(pidPipe, &game, sizeof game);
  close(pidPipe);
  for (;;) {
    int status = 0;
    if (waitpid(game, &status, WUNTRACED) != game) _exit(126);
    if (WIFSTOPPED(status)) {
      // The shell must be in the foreground to read the line. The terminal goes back before
      // SIGCONT, or the game could wake in the background and be stopped again on its first read.
      tcsetpgrp(STDIN_FILENO, getpgrp());
      char line[64];
      [[maybe_unused]] const ssize_t typed = read(STDIN_FILENO, line, sizeof line);
      tcsetpgrp(STDIN_FILENO, game);
      kill(-game, SIGCONT);
      continue;
    }
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    // The shell dies of the game's own signal, so the test finds it in the wait status of its
    // direct child. Should raise return, the exit code carries it: SIGABRT, 6, gives 134.
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
    _exit(128 + WTERMSIG(status));
  }
}

}  // namespace

GameInTerminal::GameInTerminal(const GameSetup& setup) : before_(FreshModes()) {
  std::vector<std::string> arguments{GameBinary()};
  arguments.insert(arguments.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<std::string> environment = GameEnvironment(setup);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  winsize size{setup.rows, setup.columns, 0, 0};
  // The child's terminal starts with the very modes kept in before_, so modesBefore and modesNow
  // can be compared.
  termios modes = before_;
  int pidPipe[2] = {-1, -1};
  if (setup.asAJob && pipe(pidPipe) != 0) throw std::runtime_error("cannot make a pipe");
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
    if (setup.asAJob) {
      close(pidPipe[0]);
      RunAsAJob(argv.data(), envp.data(), pidPipe[1]);
    }
    DefaultSignals();
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  game_ = pid_;
  if (setup.asAJob) {
    // The parent's write end must be closed before the read: if the shell exits without sending a
    // pid, the read then meets end of file instead of blocking, and game_ falls back to the
    // shell's pid.
    close(pidPipe[1]);
    if (read(pidPipe[0], &game_, sizeof game_) != sizeof game_) game_ = pid_;
    close(pidPipe[0]);
  }
}

GameInTerminal::~GameInTerminal() {
  if (!ended_ && pid_ > 0) {
    // As a job the game is the shell's child, so it is killed separately and just the shell can be
    // waited for here.
    if (game_ != pid_) kill(game_, SIGKILL);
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
    // Any growth of the output restarts the quiet time: with 300 ms, bytes arriving after 250 ms
    // put the return off to about 550 ms.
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
  kill(game_, signal);
}

void GameInTerminal::Resize(unsigned short rows, unsigned short columns) {
  const winsize size{rows, columns, 0, 0};
  ioctl(master_, TIOCSWINSZ, &size);
}

void GameInTerminal::CloseTerminal() {
  // Closing the master hangs the terminal up for the game. The -1 then makes Read return false,
  // Type do nothing and modesNow return zeroed modes.
  close(master_);
  master_ = -1;
}

std::optional<int> GameInTerminal::Ended(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Once the child is collected its pid may be reused, so ended_ keeps the destructor from
      // killing it. Output still buffered in the terminal is drained before returning.
      ended_ = true;
      while (master_ >= 0 && Read(0ms)) {
      }
      return status;
    }
    if (std::chrono::steady_clock::now() >= end) {
      if (game_ != pid_) kill(game_, SIGKILL);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      ended_ = true;
      return std::nullopt;
    }
    Read(20ms);
  }
}

bool GameInTerminal::WaitUntilStopped(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  const std::string statPath = "/proc/" + std::to_string(game_) + "/stat";
  for (;;) {
    std::ifstream stat(statPath);
    const std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
    // The state letter follows the command name, which is in parentheses and may contain some
    // itself, hence the search from the end: "812 (a) b) T 1" gives T.
    const auto close = text.rfind(')');
    if (close != std::string::npos && text.substr(close + 2, 1) == "T") return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Read(20ms);
  }
}

termios GameInTerminal::modesNow() const {
  termios modes{};
  if (master_ >= 0) tcgetattr(master_, &modes);
  return modes;
}

}  // namespace testing_support
