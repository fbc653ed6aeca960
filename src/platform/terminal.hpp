// The real terminal backend: draws frames through ncurses and reads the
// keyboard byte by byte from standard input, decoding UTF-8 and escape
// sequences into the game's keys. The pure pieces (key decoding, code page
// 437, colour mapping) are declared here so that they can be tested without
// a terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/platform.hpp"

namespace platform {

// Thrown out of a wait (or a delay, or Present) after SIGTERM, SIGHUP or
// SIGINT arrived from outside. The terminal is already restored when it is
// thrown; main() catches it and ends the process with status 128 + signal.
struct TerminalSignal {
  int signal;
};

// Creates the terminal backend on the process's terminal (standard input and
// output). The printer is supplied by the caller and must outlive the backend.
// Only one backend may exist at a time. Throws std::runtime_error, with a
// one-line message, when the terminal cannot be set up.
std::unique_ptr<Platform> MakeTerminalPlatform(Printer& printer);

// True when standard input and standard output are terminals.
bool HaveTerminal();

// Turns the bytes typed on a terminal into key presses.
//  - UTF-8 characters become their code page 437 code; characters that code
//    page lacks, and malformed UTF-8, are dropped.
//  - Backspace (127 or 8) becomes 8, Enter (13 or 10) becomes 13.
//  - Ctrl+C (byte 3) is no key: it is counted as an interrupt.
//  - Escape sequences (CSI, SS3, Alt+key) become extended keys {0, scan code}
//    with the PC keyboard's scan codes; sequences with no such key are
//    dropped whole. An Esc stays pending until the next byte shows whether a
//    sequence follows, or until the caller decides that none will (Expire).
class KeyDecoder {
 public:
  void Feed(uint8_t byte);
  void Feed(std::string_view bytes);
  // True while an escape sequence is unfinished; the caller gives it a short
  // time to complete and then calls Expire.
  bool Pending() const { return state_ != State::kGround && state_ != State::kUtf8; }
  // No more bytes came: a lone Esc becomes the key 27, Esc followed by "[" or
  // "O" becomes Alt with that key, an unfinished sequence is dropped.
  void Expire();

  bool HasKey() const { return !keys_.empty(); }
  std::optional<Key> Take();
  void DropKeys() { keys_.clear(); }
  // Keys decoded since the decoder was made, taken or not.
  uint64_t Decoded() const { return decoded_; }
  // Ctrl+C bytes seen since last asked.
  int TakeInterrupts();

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kUtf8 };

  void Ground(uint8_t byte);
  void Escape(uint8_t byte);
  void Sequence(uint8_t byte);
  void Utf8(uint8_t byte);
  void FinishSequence(uint8_t final);
  void StartSequence(State state);
  void Push(Key key);
  void PushScan(uint8_t scan);

  std::deque<Key> keys_;
  uint64_t decoded_ = 0;
  int interrupts_ = 0;
  State state_ = State::kGround;
  // The sequence being collected: its parameter and intermediate bytes.
  std::array<uint8_t, 32> body_{};
  std::size_t bodyLength_ = 0;
  bool bodyOverflow_ = false;
  // The UTF-8 character being collected.
  char32_t codePoint_ = 0;
  int utf8Remaining_ = 0;
  int utf8Length_ = 0;
};

// Code page 437 for typed characters: the printable ASCII range and the 128
// upper characters. Anything else (the control-code glyphs included, so that
// a typed smiley never becomes Ctrl+A) gives 0 and ok = false.
uint8_t UnicodeToCp437(char32_t c, bool& ok);
// The Unicode character drawn for a code page 437 code; the codes 1 to 31
// and 127 give their glyphs, 0 gives a blank.
char32_t Cp437ToUnicode(uint8_t c);

// How one cell's IBM colours are drawn: curses colour numbers (ANSI order:
// 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8-15
// the bright ones) and the attributes that complete them.
struct TerminalStyle {
  int foreground = 7;
  int background = 0;
  bool bold = false;   // a bright foreground on a terminal of fewer than 16 colours
  bool blink = false;  // foreground 16 and above
  bool operator==(const TerminalStyle&) const = default;
};
TerminalStyle StyleForCell(uint8_t foreground, uint8_t background, int terminalColors);

// Colour pairs handed out as they are first needed. Pair 0, the terminal's
// own default colours, is never handed out.
class ColorPairs {
 public:
  explicit ColorPairs(int available) : available_(available) {}
  // The pair for curses colours foreground 0-15 and background 0-7; fresh is
  // set when the caller must initialise it. When every pair is taken, pair 1
  // is reused.
  int Pair(int foreground, int background, bool& fresh);

 private:
  int available_;
  int next_ = 1;
  std::array<std::array<int, 8>, 16> pairs_{};
};

}  // namespace platform
