/*
 * Turns client text into a ClientMessage and back, and packs screen frames into fixed-size bytes
 * and back. The text decoder peels words off the front of its view, checks each one, and then
 * requires that nothing is left over. Both decoders accept the whole input or return nothing, and
 * no state is kept between calls.
 */
#include "server/messages.hpp"

#include <charconv>

#include "server/tokens.hpp"

namespace server {

namespace {

// The next word, up to a single space or the end; the text moves past it.
std::string_view Word(std::string_view& text) {
  // With no space left, substr takes the whole rest as the word. Two spaces in a row yield an
  // empty word, which Number refuses.
  const size_t space = text.find(' ');
  const std::string_view word = text.substr(0, space);
  text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  return word;
}

// A decimal number from low to high, with no sign, no leading zero and
// nothing around it.
std::optional<int64_t> Number(std::string_view word, int64_t low, int64_t high) {
  // Eighteen digits fit in an int64_t. "0" passes this line, but "007" does not.
  if (word.empty() || word.size() > 18 || (word.size() > 1 && word[0] == '0')) return std::nullopt;
  for (char c : word)
    if (c < '0' || c > '9') return std::nullopt;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

constexpr int64_t kLargestKeyNumber = int64_t{1} << 53;

}  // namespace

std::optional<ClientMessage> DecodeClientMessage(std::string_view text) {
  if (text.size() > kLargestClientMessage) return std::nullopt;
  // Word would leave "new " looking just like "new", so a trailing space has to be caught before
  // the split.
  const bool lastWordEmpty = !text.empty() && text.back() == ' ';
  if (lastWordEmpty) return std::nullopt;
  ClientMessage message;
  const std::string_view verb = Word(text);
  if (verb == "new") {
    message.kind = ClientMessage::Kind::kNew;
    if (text.empty()) return message;
    const auto limit = Number(Word(text), 1, kLongestTurnLimit);
    if (!text.empty() || !limit) return std::nullopt;
    message.turnLimit = *limit;
    return message;
  }
  if (verb == "links") {
    if (!text.empty()) return std::nullopt;
    message.kind = ClientMessage::Kind::kLinks;
    return message;
  }
  if (verb == "join") {
    const std::string_view token = Word(text);
    if (!text.empty() || !IsTokenText(token)) return std::nullopt;
    message.kind = ClientMessage::Kind::kJoin;
    message.token = token;
    return message;
  }
  if (verb == "key") {
    // Each call moves text on, so these stay separate statements in wire order: "key 7 13 28"
    // gives number 7, code 13, scan 28. A missing word comes out empty and fails.
    const auto number = Number(Word(text), 1, kLargestKeyNumber);
    const auto code = Number(Word(text), 0, 255);
    const auto scan = Number(Word(text), 0, 255);
    if (!text.empty() || !number || !code || !scan) return std::nullopt;
    message.kind = ClientMessage::Kind::kKey;
    message.number = *number;
    message.key = {static_cast<uint8_t>(*code), static_cast<uint8_t>(*scan)};
    return message;
  }
  return std::nullopt;
}

std::string EncodeNewMessage(int64_t turnLimit) {
  // Zero is sent as a bare "new", since the decoder refuses "new 0".
  return turnLimit == 0 ? "new" : "new " + std::to_string(turnLimit);
}

std::string EncodeKeyMessage(int64_t number, platform::Key key) {
  return "key " + std::to_string(number) + " " + std::to_string(key.code) + " " +
         std::to_string(key.scan);
}

std::string EncodeFrame(const platform::Frame& frame) {
  std::string bytes;
  bytes.reserve(kFrameBytes);
  // The order must match DecodeFrame: two cursor bytes, then three per cell, so the second cell
  // starts at byte 5.
  bytes += static_cast<char>(frame.cursorRow);
  bytes += static_cast<char>(frame.cursorColumn);
  for (const auto& row : frame.cells)
    for (const platform::Cell& cell : row) {
      bytes += static_cast<char>(cell.ch);
      bytes += static_cast<char>(cell.fg);
      bytes += static_cast<char>(cell.bg);
    }
  return bytes;
}

std::optional<platform::Frame> DecodeFrame(std::string_view bytes) {
  // The exact size makes every index below valid.
  if (bytes.size() != kFrameBytes) return std::nullopt;
  platform::Frame frame;
  // Going through uint8_t keeps bytes above 127 from turning negative where char is signed.
  frame.cursorRow = static_cast<uint8_t>(bytes[0]);
  frame.cursorColumn = static_cast<uint8_t>(bytes[1]);
  // Positions count from 1. The column may stand one past the last cell, the row may not.
  if (frame.cursorRow < 1 || frame.cursorRow > platform::kRows || frame.cursorColumn < 1 ||
      frame.cursorColumn > platform::kColumns + 1)
    return std::nullopt;
  size_t at = 2;
  for (auto& row : frame.cells)
    for (platform::Cell& cell : row) {
      cell.ch = static_cast<uint8_t>(bytes[at++]);
      cell.fg = static_cast<uint8_t>(bytes[at++]);
      cell.bg = static_cast<uint8_t>(bytes[at++]);
    }
  return frame;
}

}  // namespace server
