// One online game on the server: the game itself, played on its own thread
// behind an OnlinePlatform, recorded line by line into the store. Every key
// is stored before it acts and before its sender is told it was taken; a
// game the server had before it stopped is rebuilt by replaying its stored
// recording at full speed, checked at every year's close, then plays on.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "server/online_platform.hpp"
#include "server/store.hpp"

namespace server {

struct GameSettings {
  std::string dataDir;                         // the saved games of online games go here
  std::optional<uint32_t> seed;                // new games start from it (else the time of day)
  std::chrono::seconds shortestTurnLimit{60};  // a game's limit is at least this
};

class OnlineGame {
 public:
  // kMoved: its lease was lost (another server plays it now, or this one
  // could not renew it in time); it writes nothing more here.
  enum class State { kRunning, kOver, kBroken, kMoved };

  // hostToken: of a new game (a rebuilt one learns it when its host joins).
  OnlineGame(GameStore& store, Lease lease, GameSettings settings, std::string hostToken = {});
  // Stops the game's thread; what was stored stays.
  ~OnlineGame();
  OnlineGame(const OnlineGame&) = delete;
  OnlineGame& operator=(const OnlineGame&) = delete;

  void Start();
  // True when the game waits for a player (rebuilt, if it had keys).
  bool WaitForLive(std::chrono::milliseconds limit) { return platform_.WaitForLive(limit); }
  int64_t id() const { return lease_.game; }
  const Lease& lease() const { return lease_; }
  State state() const { return state_; }

  // A connection takes its seat: it is told which of its keys were kept and
  // sees the screen it may see. A second connection of the same seat takes
  // over from the first.
  void Join(const std::shared_ptr<Viewer>& viewer, const Seat& seat, const std::string& hash,
            const std::string& token);
  // The links of the seats and the spectators, to the host only.
  void SendLinks(Viewer& viewer, const Seat& seat);
  void Leave(const Viewer* viewer) { platform_.Detach(viewer); }
  void Type(Typed typed) { platform_.Type(std::move(typed)); }

 private:
  class Seats;
  void Run();
  bool StoreLine(std::string_view line);
  void Fail(const std::string& why);
  // Under namesMutex_, with the host's token known: "link ..." messages.
  std::vector<std::string> Links() const;
  // Under namesMutex_: the seats not yet stored, and their links to the host.
  void MakeSeats();

  GameStore& store_;
  const Lease lease_;
  const int64_t id_;
  GameSettings settings_;
  OnlinePlatform platform_;
  std::unique_ptr<Seats> seats_;
  std::vector<std::string> stored_;  // the lines already stored, while a rebuild replays them
  int64_t nextLine_ = 0;
  std::string storedVersion_;  // the program that began the stored recording
  std::mutex namesMutex_;
  std::map<int, std::string> names_;  // of the countries with seats
  std::string hostToken_;             // the seats' tokens are made from it
  bool pendingSeats_ = false;
  std::atomic<State> state_{State::kRunning};
  std::thread thread_;
};

}  // namespace server
