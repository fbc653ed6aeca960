// What a client may say to the game service, one short text message each:
//
//   new [LIMIT]            start a game (the sender is its host), with a
//                          turn limit of LIMIT seconds if given
//   join TOKEN             take the seat of a link (32 hex digits)
//   links                  the host asks for the game's links again
//   key N CODE SCAN        a key press: the sender's number for it (from 1,
//                          rising), the character code and the scan code
//
// and how the server's frames travel: a binary message of the cursor's row
// and column, then every cell's character, foreground and background, row by
// row. Anything else from a client is refused as a whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace server {

// No well-formed message is longer; a longer one is refused unread.
inline constexpr std::size_t kLargestClientMessage = 64;
// The longest turn limit a game may have: 30 days.
inline constexpr int64_t kLongestTurnLimit = int64_t{30} * 24 * 3600;
inline constexpr std::size_t kFrameBytes = 2 + platform::kRows * platform::kColumns * 3;

struct ClientMessage {
  enum class Kind { kNew, kJoin, kKey, kLinks };
  Kind kind = Kind::kNew;
  int64_t turnLimit = 0;  // new: seconds (0: none)
  std::string token;      // join
  int64_t number = 0;     // key
  platform::Key key;      // key
  bool operator==(const ClientMessage&) const = default;
};

std::optional<ClientMessage> DecodeClientMessage(std::string_view text);
std::string EncodeNewMessage(int64_t turnLimit);
std::string EncodeKeyMessage(int64_t number, platform::Key key);

std::string EncodeFrame(const platform::Frame& frame);
// Nothing when the bytes are not a frame.
std::optional<platform::Frame> DecodeFrame(std::string_view bytes);

}  // namespace server
