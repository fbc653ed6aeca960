// Signal handling for the terminal backend. Handlers touch only atomics and
// plain descriptors; the work is done by the waits that they wake.
#define NCURSES_WIDECHAR 1
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif

#include "terminal/terminal_signals.hpp"

#include <curses.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "terminal/terminal.hpp"

namespace platform {

namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers need lock-free atomics");

int g_wakeRead = -1;
int g_wakeWrite = -1;
std::atomic<int> g_exitSignal{0};
// The exit signal that was acted on: the process ends by it at exit.
std::atomic<int> g_endingSignal{0};
std::atomic<bool> g_resized{false};
std::atomic<bool> g_stopRequested{false};
std::atomic<bool> g_continued{false};
// True while the terminal is in the game's mode and must be restored.
std::atomic<bool> g_terminalActive{false};
bool g_signalsTaken = false;

// For restoring after a fault, where ncurses must not be called.
termios g_shellModes{};
bool g_haveShellModes = false;
char g_resetBytes[256];
std::size_t g_resetLength = 0;

std::array<struct sigaction, NSIG> g_savedActions{};
std::array<bool, NSIG> g_replaced{};

enum class Handling {
  kLeave,   // its default does not end the process, or it cannot be caught
  kIgnore,  // a failed write is reported to the writer instead
  kWake,    // resize, stop and continue: the wait handles them
  kExit,    // ends the game through the wait, terminal restored
  kFault,   // the program cannot go on: restore at once and die
};

Handling HandlingOf(int signal) {
  switch (signal) {
    case SIGPIPE:
    case SIGXFSZ:
      return Handling::kIgnore;
    case SIGWINCH:
    case SIGTSTP:
    case SIGCONT:
      return Handling::kWake;
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS:
      return Handling::kFault;
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGTERM:
    case SIGUSR1:
    case SIGUSR2:
    case SIGALRM:
    case SIGVTALRM:
    case SIGPROF:
    case SIGXCPU:
    case SIGIO:
#ifdef SIGPWR
    case SIGPWR:
#endif
#ifdef SIGSTKFLT
    case SIGSTKFLT:
#endif
      return Handling::kExit;
    default:
      return signal >= SIGRTMIN && signal <= SIGRTMAX ? Handling::kExit : Handling::kLeave;
  }
}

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

void OnWakeSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGWINCH) g_resized = true;
  if (signal == SIGTSTP) g_stopRequested = true;
  if (signal == SIGCONT) g_continued = true;
  WakeWait();
  errno = savedErrno;
}

void OnFault(int signal) {
  if (g_terminalActive.exchange(false)) {
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, g_resetBytes, g_resetLength);
    if (g_haveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &g_shellModes);
  }
  // SA_RESETHAND has put the default action back: the signal ends the
  // process once this handler returns.
  raise(signal);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

// Registered once: the terminal is given back however the program ends, and a
// program ended by an exit signal dies of it.
void AtExit() {
  RestoreTerminal();
  const int signal = g_endingSignal.load();
  if (signal == 0) return;
  std::fflush(nullptr);
  Install(signal, SIG_DFL, 0);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

}  // namespace

void TakeOverSignals() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  g_wakeRead = ends[0];
  g_wakeWrite = ends[1];
  g_exitSignal = 0;
  g_resized = g_stopRequested = g_continued = false;
  static const bool registered = std::atexit(AtExit) == 0;
  (void)registered;
  for (int signal = 1; signal < NSIG; ++signal) {
    const Handling handling = HandlingOf(signal);
    g_replaced[signal] = false;
    if (handling == Handling::kLeave) continue;
    if (sigaction(signal, nullptr, &g_savedActions[signal]) != 0) continue;
    const bool ignoredAtStart = g_savedActions[signal].sa_handler == SIG_IGN;
    if (ignoredAtStart && (handling == Handling::kExit || handling == Handling::kWake)) continue;
    g_replaced[signal] = true;
    switch (handling) {
      case Handling::kIgnore:
        Install(signal, SIG_IGN, 0);
        break;
      case Handling::kWake:
        Install(signal, OnWakeSignal, SA_RESTART);
        break;
      case Handling::kExit:
        Install(signal, OnExitSignal, SA_RESTART);
        break;
      case Handling::kFault:
        Install(signal, OnFault, SA_RESETHAND);
        break;
      case Handling::kLeave:
        break;
    }
  }
  g_signalsTaken = true;
}

void GiveBackSignals() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (g_replaced[signal]) sigaction(signal, &g_savedActions[signal], nullptr);
    g_replaced[signal] = false;
  }
  g_signalsTaken = false;
  close(g_wakeRead);
  close(g_wakeWrite);
  g_wakeRead = g_wakeWrite = -1;
}

void SaveRestoreSequences(const termios* shellModes) {
  g_haveShellModes = shellModes != nullptr;
  if (shellModes != nullptr) g_shellModes = *shellModes;
  // The "$<n>" padding marks that terminfo may carry are left out.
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

void MarkTerminalActive() {
  g_terminalActive = true;
}

bool TerminalIsActive() {
  return g_terminalActive;
}

void RestoreTerminal() {
  if (g_terminalActive.exchange(false)) endwin();
}

int SignalWakeDescriptor() {
  return g_wakeRead;
}

void DrainSignalWake() {
  char drain[64];
  while (read(g_wakeRead, drain, sizeof drain) > 0) {
  }
}

void SuspendProcessGroup() {
  if (g_signalsTaken && g_replaced[SIGTSTP]) kill(0, SIGTSTP);
}

bool TakeResized() {
  return g_resized.exchange(false);
}

bool TakeStopRequest() {
  return g_stopRequested.exchange(false);
}

bool TakeContinued() {
  return g_continued.exchange(false);
}

void ThrowOnExitSignal() {
  const int signal = g_exitSignal.load();
  if (signal == 0) return;
  RestoreTerminal();
  g_endingSignal = signal;
  throw TerminalSignal{signal};
}

int PollHonouringSignals(std::span<pollfd> fds, int timeoutMs) {
  if (!g_signalsTaken) return poll(fds.data(), fds.size(), timeoutMs);
  ThrowOnExitSignal();
  // The terminal is watched for nothing but its closing, which poll()
  // reports whatever events are asked for.
  std::vector<pollfd> all(fds.begin(), fds.end());
  all.push_back({g_wakeRead, POLLIN, 0});
  all.push_back({STDIN_FILENO, 0, 0});
  const int ready = poll(all.data(), all.size(), timeoutMs);
  const int pollErrno = errno;
  for (std::size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
  const pollfd& wake = all[fds.size()];
  const pollfd& terminal = all[fds.size() + 1];
  if (ready > 0 && wake.revents != 0) DrainSignalWake();
  ThrowOnExitSignal();
  if (ready > 0 && (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) throw InputClosed{};
  if (ready < 0) {
    errno = pollErrno;
    return -1;
  }
  int count = 0;
  for (const pollfd& fd : fds) count += fd.revents != 0 ? 1 : 0;
  return count;
}

}  // namespace platform
