// The secrets of a game's seats: 128 random bits shown once as 32 hex
// digits, and kept on the server only as their SHA-256 hash, so that a copy
// of the database opens no seat.
#pragma once

#include <string>
#include <string_view>

namespace server {

inline constexpr std::size_t kTokenDigits = 32;

// A new token from the operating system's random source (OpenSSL).
std::string NewToken();
// The hash kept in the store, as 64 hex digits.
std::string HashToken(std::string_view token);
// The token of one of a game's seats ("seat 3", "spectator"), made from the
// host's token (HMAC-SHA-256, cut to 128 bits): the server keeps no token,
// yet the host, who holds the game's own, can be shown the links again. It
// tells nothing of the host's token nor of another seat's.
std::string SeatToken(std::string_view hostToken, std::string_view seat);
// True when the text has the shape of a token (32 lowercase hex digits).
bool IsTokenText(std::string_view text);

}  // namespace server
