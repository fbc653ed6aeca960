// Signals while the game holds the terminal, for the terminal backend and for
// the printers' waits on spooler commands. Handlers only set flags and wake
// the waits, except for faults, where the process cannot go on: those restore
// the terminal with write() and tcsetattr() and then die as the signal would.
#pragma once

#include <poll.h>
#include <termios.h>

#include <span>

namespace platform {

// Takes the signals over while the terminal is in the game's mode, and gives
// them back as they were. Signals that end a process by default end it
// through the game's wait (the terminal restored first); SIGPIPE and SIGXFSZ
// are ignored, so a write to a closed pipe or past a file-size limit fails
// with an error instead. Signals that were ignored when the game started
// stay ignored.
void TakeOverSignals();
void GiveBackSignals();

// Keeps what the fault handlers need: the terminal modes from before
// start-up (when known) and, from the terminal description that ncurses has
// loaded, the sequences that leave colour, cursor and screen modes.
void SaveRestoreSequences(const termios* shellModes);

// Marks the terminal as in the game's mode; RestoreTerminal leaves it (once,
// however often it is called).
void MarkTerminalActive();
bool TerminalIsActive();
void RestoreTerminal();

// Readable after any handled signal, so that a poll() wakes for it.
int SignalWakeDescriptor();
void DrainSignalWake();

// Suspends the game as the terminal's suspend key does: the stop is sent to
// the whole process group (a shell script that started the game stops with
// it, so that its shell gets the terminal back), and the game's own stop
// then goes through TakeStopRequest. Nothing happens when stops were ignored
// when the game started (no shell can continue it).
void SuspendProcessGroup();

// Flags set by their signals, each true once per arrival.
bool TakeResized();
bool TakeStopRequest();
bool TakeContinued();

// After an exit signal: restores the terminal and throws TerminalSignal. The
// process then ends by that signal (its default action) when it exits, so the
// shell sees the usual status, whatever status main() returns.
void ThrowOnExitSignal();

// poll() on the caller's descriptors that also ends for the game: an exit
// signal throws TerminalSignal, a terminal that was closed throws
// InputClosed. Without a terminal backend it is plain poll(). Returns as
// poll() does, counting the caller's descriptors only.
int PollHonouringSignals(std::span<pollfd> fds, int timeoutMs);

}  // namespace platform
