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
// True when the text has the shape of a token (32 lowercase hex digits).
bool IsTokenText(std::string_view text);

}  // namespace server
