/*
 * Makes the tokens of a game's seats and the hashes they are stored under, all written as
 * lowercase hex by Hex. NewToken draws at random and SeatToken derives from the host's token; both
 * give text that IsTokenText accepts. A failure in OpenSSL throws, so no half-made token is
 * returned.
 */
#include "server/tokens.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace server {

namespace {

std::string Hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    // The high half comes first: byte 63 gives 63 >> 4 = 3 and 63 & 15 = 15, so "3f".
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

}  // namespace

std::string NewToken() {
  std::array<unsigned char, kTokenDigits / 2> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    throw std::runtime_error("no random bytes for a seat token");
  return Hex(bytes.data(), bytes.size());
}

std::string HashToken(std::string_view token) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return Hex(digest.data(), length);
}

// The key is the host token's hex text, not the bytes it spells. The same two texts give the same
// token, so rewording a seat's text changes its link.
std::string SeatToken(std::string_view hostToken, std::string_view seat) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), hostToken.data(), static_cast<int>(hostToken.size()),
           reinterpret_cast<const unsigned char*>(seat.data()), seat.size(), mac.data(),
           &length) == nullptr)
    throw std::runtime_error("HMAC-SHA-256 failed");
  return Hex(mac.data(), kTokenDigits / 2);
}

bool IsTokenText(std::string_view text) {
  if (text.size() != kTokenDigits) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace server
