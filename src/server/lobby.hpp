// The games a server holds, found by their seats' tokens. A game is held
// only while this server holds its lease in the store; a game nobody is
// connected to leaves memory after a while, and a game not held here is
// rebuilt from its stored recording when one of its seats comes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include "server/online_game.hpp"
#include "server/store.hpp"

namespace server {

struct Found {
  std::shared_ptr<OnlineGame> game;
  Seat seat;
  std::string hash;
  std::string token;  // the one the connection gave (or was given)
};

// Games a server plays at once; a new one beyond them is refused, so that
// a client starting game after game cannot use up the machine.
inline constexpr size_t kMostGames = 1000;

struct LobbySettings {
  GameSettings game;
  // How long a lease lasts unless renewed: the longest a game waits for a
  // new server after its own died.
  std::chrono::milliseconds lease = std::chrono::seconds(10);
  // How long a game nobody is connected to stays in memory.
  std::chrono::milliseconds idle = std::chrono::minutes(10);
  // The longest a game is given to replay its stored keys.
  std::chrono::milliseconds rebuild = std::chrono::seconds(60);
};

class Lobby {
 public:
  Lobby(GameStore& store, LobbySettings settings);
  // Gives up every game (their leases too), as StopAll.
  ~Lobby();
  Lobby(const Lobby&) = delete;
  Lobby& operator=(const Lobby&) = delete;

  // Starts every stored game that has not ended and that no other server
  // holds, and waits until each has replayed its keys; returns how many play on.
  int RebuildAll();
  // A new game with a turn limit (seconds; 0: none), its host's token in
  // the Found; or why there is none.
  std::variant<Found, std::string> NewGame(int64_t turnLimit);
  // The seat a token opens, or why it opens none.
  std::variant<Found, std::string> Find(std::string_view token);
  // Ends every game's thread and gives up its lease, so that another server
  // may take the games over at once (the server is stopping).
  void StopAll();
  // The games in memory now.
  size_t Resident();

 private:
  struct Held {
    std::shared_ptr<OnlineGame> game;
    std::chrono::steady_clock::time_point lastUsed;
  };
  std::shared_ptr<OnlineGame> StartGame(int64_t id, std::string& why, std::string hostToken = {});
  void Keep();
  void KeepOnce();
  void Drop(std::map<int64_t, Held>& gone);

  GameStore& store_;
  LobbySettings settings_;
  std::mutex mutex_;
  std::map<int64_t, Held> games_;
  std::mutex startMutex_;  // one game is taken over at a time
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread keeper_;
};

}  // namespace server
