// Turning the bytes typed on a terminal into the game's key presses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/platform.hpp"

namespace platform {

// Every byte sequence gives each key it stands for exactly once:
//  - UTF-8 characters become their code page 437 code; characters that code
//    page lacks, and malformed UTF-8, are dropped.
//  - Backspace (127 or 8) becomes 8, Enter (13 or 10) becomes 13.
//  - Ctrl+C (byte 3) is no key: it is counted as an interrupt.
//  - Ctrl+L (byte 12) is no key: it is counted as a request to redraw.
//  - Ctrl+Z (byte 26) is no key: it is counted as a request to suspend.
//  - Escape sequences (CSI, SS3, Alt+key) become extended keys {0, scan code}
//    with the PC keyboard's scan codes; sequences with no such key are
//    dropped whole. Esc followed by a character that has no Alt key is the
//    Esc key and that character. An Esc stays pending until the next byte
//    shows whether a sequence follows, or until the caller decides that none
//    will (Expire).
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
  // While discarding, keys decoded are thrown away (those queued before stay);
  // interrupts and redraw requests still count.
  void SetDiscarding(bool discarding) { discarding_ = discarding; }
  // Keys queued since the decoder was made, taken or not.
  uint64_t Decoded() const { return decoded_; }
  // Ctrl+C bytes seen since last asked.
  int TakeInterrupts();
  // Ctrl+L bytes seen since last asked.
  int TakeRedrawRequests();
  // Ctrl+Z bytes seen since last asked.
  int TakeSuspendRequests();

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
  int redraws_ = 0;
  int suspends_ = 0;
  bool discarding_ = false;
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

}  // namespace platform
