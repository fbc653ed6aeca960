// Players of an online game in the tests: each a Beast client answering
// the prompts it may answer with the tests' auto player, one key per
// prompt, keeping its keys until they are acknowledged and sending them
// again after a reconnection, as a well-behaved client does.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/game_client.hpp"
#include "support/auto_player.hpp"

namespace server_testing {

struct Player {
  std::string token;
  std::string target = "/play";  // with the game's key behind a proxy
  bool host = false;
  std::unique_ptr<GameClient> client;
  testing_support::AutoPlayer autoPlayer;
  std::deque<platform::Key> script;  // the host's set-up, before the auto player
  std::optional<platform::Frame> frame;
  int64_t nextNumber = 1;
  std::map<int64_t, platform::Key> unacknowledged;
  std::vector<std::string> refusals;
  int yearsClosed = 0;
  bool sawWaitingScreen = false;
  bool pokeWhileWaiting = false;  // press Enter once at another country's turn
  bool compressed = false;        // offers permessage-deflate
  // For the figures: the time from a key sent to the next frame, and the
  // bytes each way.
  std::optional<std::chrono::steady_clock::time_point> keySentAt, ackAwaitedSince;
  std::vector<double> keyToFrameMs, keyToAckMs;
  size_t keysSent = 0, bytesSent = 0, framesReceived = 0, bytesReceived = 0;
};

bool IsWaitingScreen(const platform::Frame& frame);
// The host's keys of a new game's set-up: humans and computers with
// default names and strategies.
std::deque<platform::Key> SetUpKeys(int humans, int computers);
// Takes one message from the server; false on a frame of the wrong size.
bool Handle(Player& player, const Message& message);
// Connects (again) and takes the player's seat.
bool Connect(Player& player, uint16_t port);

// A host starts a game and plays its set-up; the seats join with their
// links when it is done.
class OnlineTable {
 public:
  // False when the set-up did not finish in time.
  bool Start(uint16_t port, int humans, int computers, bool seatsJoin = true);
  // Every player reads and answers until done() or the time is up.
  template <typename Done>
  void PlayUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) Round();
  }
  bool YearsClosed(int years) const { return players[0].yearsClosed >= years; }

  std::string hello = "new";  // the host's first message
  bool compressed = false;    // every player offers permessage-deflate
  std::vector<Player> players;
  std::vector<std::string> seatTokens;
  std::string spectatorToken;
  std::string gameKey;  // told by a server behind a proxy

  // Every player reads and answers what has come.
  void Round();
};

}  // namespace server_testing
