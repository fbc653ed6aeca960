/*
 * Keeps running games in a map by game id and hands them out to whoever holds a seat's token. A
 * game enters the map only through StartGame, after the store grants its lease, and leaves it
 * through KeepOnce or StopAll, which pass it to Drop. A keeper thread wakes at a fraction of the
 * lease term to renew leases and sort out idle, ended or moved games. mutex_ guards the map and
 * stopping_, while startMutex_ is held for the whole of a start and is taken before mutex_.
 */
#include "server/lobby.hpp"

#include <algorithm>
#include <cstdio>

#include "server/messages.hpp"
#include "server/tokens.hpp"

namespace server {

namespace {

// Leases are renewed three times a term, so that one late renewal loses none.
std::chrono::milliseconds KeeperTick(std::chrono::milliseconds lease) {
  // A lease of 900 ms gives a tick of 300 ms, but one of 15 s still ticks each second, and the 10
  // ms floor keeps a tiny lease from making the keeper spin.
  return std::clamp(lease / 3, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
}

}  // namespace

// The keeper thread may enter Keep before this constructor returns, so the members Keep uses must
// be declared ahead of keeper_.
Lobby::Lobby(GameStore& store, LobbySettings settings)
    : store_(store), settings_(std::move(settings)), keeper_([this] { Keep(); }) {}

Lobby::~Lobby() {
  StopAll();
}

std::shared_ptr<OnlineGame> Lobby::StartGame(int64_t id, std::string& why, std::string hostToken) {
  // Held across the store call and the construction, so a second caller for the same id waits here
  // and then finds the first caller's game instead of asking for another lease.
  const std::lock_guard start(startMutex_);
  {
    const std::lock_guard lock(mutex_);
    if (const auto held = games_.find(id); held != games_.end()) return held->second.game;
    if (stopping_) {
      why = "this server is stopping; try again in a moment";
      return nullptr;
    }
  }
  const std::optional<Lease> lease = store_.TakeLease(id, settings_.lease);
  if (!lease) {
    why = "this game is played on another server now; try again in a moment";
    return nullptr;
  }
  auto game = std::make_shared<OnlineGame>(store_, *lease, settings_.game, std::move(hostToken));
  game->Start();
  const std::lock_guard lock(mutex_);
  games_[id] = {game, std::chrono::steady_clock::now()};
  return game;
}

int Lobby::RebuildAll() {
  // All games are started before the first wait, so their rebuilds run side by side; one whose
  // lease is refused is left out.
  std::vector<std::shared_ptr<OnlineGame>> started;
  for (const int64_t id : store_.OpenGames()) {
    std::string why;
    if (auto game = StartGame(id, why)) started.push_back(std::move(game));
  }
  int live = 0;
  for (const auto& game : started) live += game->WaitForLive(settings_.rebuild) ? 1 : 0;
  return live;
}

std::variant<Found, std::string> Lobby::NewGame(int64_t turnLimit) {
  if (turnLimit != 0 &&
      (turnLimit < settings_.game.shortestTurnLimit.count() || turnLimit > kLongestTurnLimit))
    return "a turn limit is from " + SayDuration(settings_.game.shortestTurnLimit) + " to " +
           SayDuration(std::chrono::seconds(kLongestTurnLimit));
  // Checked before CreateGame, so a refusal leaves no game behind in the store.
  if (Resident() >= kMostGames)
    return std::string("this server plays as many games as it can; try again later");
  const int64_t id = store_.CreateGame();
  if (turnLimit != 0) store_.SetTurnLimit(id, turnLimit);
  std::string hostToken = NewToken();
  // The seat is stored under the hash; the plain token goes to the game, which derives the other
  // seats' tokens from it, and back to the caller.
  const std::string hash = HashToken(hostToken);
  const Seat host{id, Role::kHost, 0};
  store_.AddSeat(hash, host);
  std::string why;
  auto game = StartGame(id, why, hostToken);
  if (!game) return why;
  return Found{std::move(game), host, hash, hostToken};
}

std::variant<Found, std::string> Lobby::Find(std::string_view token) {
  const std::string hash = HashToken(token);
  const std::optional<Seat> seat = store_.FindSeat(hash);
  if (!seat) return std::string("this link opens no seat of a game here");
  std::shared_ptr<OnlineGame> game;
  {
    const std::lock_guard lock(mutex_);
    if (const auto held = games_.find(seat->game); held != games_.end()) {
      // The time is refreshed and the pointer copied under one lock, so the keeper cannot drop the
      // game in between.
      held->second.lastUsed = std::chrono::steady_clock::now();
      game = held->second.game;
    }
  }
  if (!game) {
    // Not in memory: it left it while nobody played, or its server is gone.
    if (store_.Finished(seat->game)) return std::string("this game has ended");
    if (Resident() >= kMostGames)
      return std::string("this server plays as many games as it can; try again later");
    std::string why;
    game = StartGame(seat->game, why);
    if (!game) return why;
    // A timeout counts as still rebuilding only while the state is kRunning; a game that broke or
    // moved meanwhile gets its own answer below. An ended game still in memory (kOver) is handed
    // out.
    if (!game->WaitForLive(settings_.rebuild) && game->state() == OnlineGame::State::kRunning)
      return std::string("this game is still being rebuilt; try again in a moment");
  }
  if (game->state() == OnlineGame::State::kBroken)
    return std::string("this game has stopped on the server");
  if (game->state() == OnlineGame::State::kMoved)
    return std::string("this game is played on another server now; try again in a moment");
  return Found{game, *seat, hash, std::string(token)};
}

size_t Lobby::Resident() {
  const std::lock_guard lock(mutex_);
  return games_.size();
}

// The games given up end here, outside the lobby's lock: their threads stop
// first, and only then are their leases released, so that nothing more is
// written under a lease another server may take at once.
void Lobby::Drop(std::map<int64_t, Held>& gone) {
  for (auto& [id, held] : gone) {
    // Copied first, because the reset may destroy the game that owns the lease.
    const Lease lease = held.game->lease();
    held.game.reset();
    // Caught for each game, so one failed release does not keep the others from being released.
    try {
      store_.ReleaseLease(lease);
    } catch (const StoreError& error) {
      std::fprintf(stderr, "imperial-helm: game %lld kept its lease until it runs out: %s\n",
                   static_cast<long long>(id), error.what());
    }
  }
  gone.clear();
}

void Lobby::KeepOnce() {
  std::vector<Lease> held;
  try {
    held = store_.RenewLeases(settings_.lease);
  } catch (const StoreError& error) {
    // The games go on while their leases last; a write after that is refused.
    std::fprintf(stderr, "imperial-helm: leases not renewed: %s\n", error.what());
    return;
  }
  std::map<int64_t, Held> gone;
  {
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(mutex_);
    for (auto entry = games_.begin(); entry != games_.end();) {
      Held& game = entry->second;
      // Only the lobby holds a game nobody is connected to (a connection
      // keeps its game, and Find hands games out under the lock).
      if (game.game.use_count() > 1) game.lastUsed = now;
      const bool kept = std::find(held.begin(), held.end(), game.game->lease()) != held.end();
      // now was read before the lock, so Find may have set a later lastUsed; the difference is
      // then negative and the game is not idle.
      const bool idle = now - game.lastUsed >= settings_.idle;
      if (!kept || idle || game.game->state() != OnlineGame::State::kRunning) {
        // The iterator steps on before extract invalidates the old position.
        gone.insert(games_.extract(entry++));
      } else {
        ++entry;
      }
    }
  }
  Drop(gone);
}

void Lobby::Keep() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, KeeperTick(settings_.lease));
    if (stopping_) break;
    // KeepOnce takes mutex_ itself and calls the store, so the lock must be free here.
    lock.unlock();
    KeepOnce();
    lock.lock();
  }
}

void Lobby::StopAll() {
  std::map<int64_t, Held> games;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    games.swap(games_);
  }
  wake_.notify_all();
  // The keeper is joined before Drop, so no renewal runs while leases are being released. A thread
  // cannot join itself, hence the id check.
  if (keeper_.joinable() && keeper_.get_id() != std::this_thread::get_id()) keeper_.join();
  Drop(games);
}

}  // namespace server
