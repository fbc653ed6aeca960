// The games a server holds, found by their seats' tokens.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "server/online_game.hpp"
#include "server/store.hpp"

namespace server {

struct Found {
  std::shared_ptr<OnlineGame> game;
  Seat seat;
  std::string hash;
};

// Games a server plays at once; a new one beyond them is refused, so that
// a client starting game after game cannot use up the machine.
inline constexpr size_t kMostGames = 1000;

class Lobby {
 public:
  Lobby(GameStore& store, GameSettings settings) : store_(store), settings_(std::move(settings)) {}

  // Starts every stored game that has not ended and waits (up to limit for
  // each) until it has replayed its keys; returns how many play on.
  int RebuildAll(std::chrono::milliseconds limit);
  // A new game, with its host's token; or why there is none.
  std::variant<Found, std::string> NewGame(std::string& hostToken);
  // The seat a token opens, or why it opens none.
  std::variant<Found, std::string> Find(std::string_view token);
  // The games held in memory now.
  size_t GamesHeld() {
    const std::lock_guard lock(mutex_);
    return games_.size();
  }
  // Ends every game's thread (the server is stopping).
  void StopAll();

 private:
  std::shared_ptr<OnlineGame> StartGame(int64_t id);

  GameStore& store_;
  GameSettings settings_;
  std::mutex mutex_;
  std::map<int64_t, std::shared_ptr<OnlineGame>> games_;
};

}  // namespace server
