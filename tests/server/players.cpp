#include "server/players.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "server/messages.hpp"

namespace server_testing {

namespace {

void SendKey(Player& player, platform::Key key) {
  const int64_t number = player.nextNumber++;
  player.unacknowledged[number] = key;
  const std::string text = server::EncodeKeyMessage(number, key);
  player.client->Send(text);
  ++player.keysSent;
  player.bytesSent += text.size();
  if (!player.keySentAt) player.keySentAt = std::chrono::steady_clock::now();
  if (!player.ackAwaitedSince) player.ackAwaitedSince = std::chrono::steady_clock::now();
}

// A prompt for this player: the set-up script first, then the auto player.
// A key not yet acknowledged is this prompt's answer already.
void Answer(Player& player) {
  if (!player.unacknowledged.empty() || !player.frame) return;
  if (!player.script.empty()) {
    SendKey(player, player.script.front());
    player.script.pop_front();
    return;
  }
  if (const auto key = player.autoPlayer(*player.frame)) SendKey(player, *key);
}

bool Starts(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

bool IsWaitingScreen(const platform::Frame& frame) {
  std::string row;
  for (int c = 3; c <= 13; ++c) row += static_cast<char>(frame.at(2, c).ch);
  return row == "Online game";
}

std::deque<platform::Key> SetUpKeys(int humans, int computers) {
  std::string text = "\rn\rn\r" + std::to_string(humans) + "\r";
  if (humans < 9) text += std::to_string(computers) + "\r";
  for (int i = 1; i <= humans; ++i) text += "H" + std::to_string(i) + "\r";
  for (int i = 1; i <= computers; ++i) text += "\r\r";
  std::deque<platform::Key> keys;
  for (char c : text) keys.push_back({static_cast<uint8_t>(c), 0});
  return keys;
}

bool Handle(Player& player, const Message& message) {
  player.bytesReceived += message.data.size();
  if (message.binary) {
    ++player.framesReceived;
    if (player.keySentAt) {
      player.keyToFrameMs.push_back(std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - *player.keySentAt)
                                        .count());
      player.keySentAt.reset();
    }
    player.frame = server::DecodeFrame(message.data);
    if (!player.frame) return false;
    if (IsWaitingScreen(*player.frame)) {
      if (player.pokeWhileWaiting && !player.sawWaitingScreen)
        player.client->Send(server::EncodeKeyMessage(player.nextNumber++, {platform::kEnter, 0}));
      player.sawWaitingScreen = true;
    }
    return true;
  }
  const std::string& text = message.data;
  if (text == "prompt turn" && !player.host) {
    Answer(player);
  } else if (text == "prompt public" && player.host) {
    Answer(player);
  } else if (Starts(text, "ack ")) {
    if (player.ackAwaitedSince)
      player.keyToAckMs.push_back(std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - *player.ackAwaitedSince)
                                      .count());
    player.ackAwaitedSince.reset();
    player.unacknowledged.erase(player.unacknowledged.begin(),
                                player.unacknowledged.upper_bound(std::stoll(text.substr(4))));
  } else if (Starts(text, "year ")) {
    player.yearsClosed = std::stoi(text.substr(5));
  } else if (Starts(text, "refused") || Starts(text, "closed") || Starts(text, "broken")) {
    player.refusals.push_back(text);
    // A refused key was not taken (its prompt had passed, as when a server
    // died with it in flight): it no longer answers anything.
    if (Starts(text, "refused ")) player.unacknowledged.erase(std::atoll(text.c_str() + 8));
  } else if (Starts(text, "welcome ")) {
    // welcome ROLE COUNTRY LAST-KEPT GAME: the keys after LAST-KEPT are sent again.
    std::istringstream words(text.substr(8));
    std::string role;
    int country = 0;
    int64_t kept = 0;
    words >> role >> country >> kept;
    player.unacknowledged.erase(player.unacknowledged.begin(),
                                player.unacknowledged.upper_bound(kept));
    for (const auto& [number, key] : player.unacknowledged)
      player.client->Send(server::EncodeKeyMessage(number, key));
  }
  return true;
}

bool Connect(Player& player, uint16_t port) {
  player.client = std::make_unique<GameClient>(port, "", player.compressed, player.target);
  if (!player.client->connected()) return false;
  player.client->Send("join " + player.token);
  return true;
}

bool OnlineTable::Start(uint16_t port, int humans, int computers, bool seatsJoin) {
  Player host;
  host.host = true;
  host.compressed = compressed;
  host.client = std::make_unique<GameClient>(port, "", compressed);
  if (!host.client->connected()) return false;
  host.client->Send(hello);
  // "game KEY" (behind a proxy), then "host TOKEN".
  std::optional<std::string> hostLine;
  while (!hostLine) {
    hostLine = host.client->WaitFor("", std::chrono::seconds(5));
    if (!hostLine) return false;
    if (Starts(*hostLine, "game ")) gameKey = hostLine->substr(5);
    if (!Starts(*hostLine, "host ")) hostLine.reset();
  }
  host.token = hostLine->substr(5);
  if (!gameKey.empty()) host.target = "/play?game=" + gameKey;
  host.script = SetUpKeys(humans, computers);
  players.push_back(std::move(host));
  const auto humansLinked = static_cast<size_t>(humans);
  PlayUntil([&] { return seatTokens.size() == humansLinked && !spectatorToken.empty(); },
            std::chrono::seconds(30));
  if (seatTokens.size() != humansLinked) return false;
  for (const std::string& token : seatsJoin ? seatTokens : std::vector<std::string>()) {
    Player seat;
    seat.token = token;
    seat.compressed = compressed;
    seat.target = players.front().target;
    if (!Connect(seat, port)) return false;
    players.push_back(std::move(seat));
  }
  return true;
}

void OnlineTable::Round() {
  for (Player& player : players) {
    while (const auto message = player.client->Next(std::chrono::milliseconds(1))) {
      if (Starts(message->data, "link seat ")) {
        std::istringstream words(message->data.substr(10));
        std::string row, token;
        words >> row >> token;
        seatTokens.push_back(token);
      } else if (Starts(message->data, "link spectator ")) {
        spectatorToken = message->data.substr(15);
      }
      EXPECT_TRUE(Handle(player, *message)) << "a frame of the wrong size";
    }
  }
}

}  // namespace server_testing
