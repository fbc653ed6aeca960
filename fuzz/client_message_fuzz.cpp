// The game service's decoder of client messages takes any bytes a network
// peer sends: it must refuse what is not well formed, never crash, and
// whatever it accepts must say the same thing when encoded again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/messages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto message = server::DecodeClientMessage(text);
  if (message && message->kind == server::ClientMessage::Kind::kKey &&
      server::EncodeKeyMessage(message->number, message->key) != text)
    std::abort();
  if (message && message->kind == server::ClientMessage::Kind::kNew &&
      server::EncodeNewMessage(message->turnLimit) != text)
    std::abort();
  if (message && text.size() > server::kLargestClientMessage) std::abort();
  const auto frame = server::DecodeFrame(text);
  if (frame && server::EncodeFrame(*frame) != text) std::abort();
  return 0;
}
