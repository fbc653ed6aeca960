// The real terminal backend: draws frames through ncurses and reads the
// keyboard byte by byte from standard input. This header holds what the
// program around the game needs; the backend's parts have their own headers
// (terminal_keys, terminal_charset, terminal_colors, terminal_signals).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace platform {

// Thrown out of a wait (or a delay, or Present, or a printer's wait on the
// spooler) after an exit signal arrived from outside (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT, SIGUSR1 ...). The terminal is already restored when it is
// thrown. main() catches it and returns; the process then ends by that same
// signal with its default action, so the shell sees the usual status.
struct TerminalSignal {
  int signal;
};

// How code page 437 reaches the screen.
//  - kUtf8: every character as its Unicode form in UTF-8.
//  - kLineDrawing: box and block characters through the terminal's own
//    line-drawing set where it has one, other characters as the locale's
//    character set has them, the rest as close ASCII stand-ins.
//  - kAscii: ASCII only, stand-ins for everything beyond it.
//  - kAutomatic: kUtf8 when the locale's character set is UTF-8 or no locale
//    is chosen (unset, C, POSIX), kLineDrawing otherwise.
enum class Charset { kAutomatic, kUtf8, kLineDrawing, kAscii };

struct TerminalOptions {
  Charset charset = Charset::kAutomatic;
};

// Why the game cannot be played on this terminal, or nothing when it can:
// standard input or output is no terminal, TERM is unset or unknown, the
// terminal cannot address the cursor, or it is smaller than 80 x 25 and
// cannot be resized (a window that can be resized gets a message on screen
// and is waited for instead). Prints nothing; the caller shows the text.
std::optional<std::string> TerminalProblem();

// Code page 437 text for lines printed on the terminal beside the game's
// screen (after it, say): in the character set the screen would be drawn
// in, with ASCII stand-ins where it has no form and for line drawing.
std::string PlainTextForTerminal(std::string_view cp437, const TerminalOptions& options = {});

// True when standard input and standard output are terminals.
bool HaveTerminal();

// Creates the terminal backend on the process's terminal (standard input and
// output). The printer is supplied by the caller and must outlive the backend.
// Only one backend may exist at a time. Prints nothing; throws
// std::runtime_error with the reason (the text of TerminalProblem, or why the
// set-up failed) when the terminal cannot be used. With NO_COLOR set to any
// non-empty value the screen is drawn without colours.
std::unique_ptr<Platform> MakeTerminalPlatform(Printer& printer,
                                               const TerminalOptions& options = {});

}  // namespace platform
