#include "server/lobby.hpp"

#include "server/messages.hpp"
#include "server/tokens.hpp"

namespace server {

std::shared_ptr<OnlineGame> Lobby::StartGame(int64_t id, std::string hostToken) {
  auto game = std::make_shared<OnlineGame>(store_, id, settings_, std::move(hostToken));
  game->Start();
  const std::lock_guard lock(mutex_);
  games_[id] = game;
  return game;
}

int Lobby::RebuildAll(std::chrono::milliseconds limit) {
  std::vector<std::shared_ptr<OnlineGame>> started;
  for (const int64_t id : store_.OpenGames()) started.push_back(StartGame(id));
  int live = 0;
  for (const auto& game : started) live += game->WaitForLive(limit) ? 1 : 0;
  return live;
}

std::variant<Found, std::string> Lobby::NewGame(int64_t turnLimit) {
  if (turnLimit != 0 &&
      (turnLimit < settings_.shortestTurnLimit.count() || turnLimit > kLongestTurnLimit))
    return "a turn limit is from " + SayDuration(settings_.shortestTurnLimit) + " to " +
           SayDuration(std::chrono::seconds(kLongestTurnLimit));
  {
    const std::lock_guard lock(mutex_);
    std::erase_if(games_, [](const auto& entry) {
      return entry.second->state() == OnlineGame::State::kOver;
    });
    if (games_.size() >= kMostGames)
      return std::string("this server plays as many games as it can; try again later");
  }
  const int64_t id = store_.CreateGame();
  if (turnLimit != 0) store_.SetTurnLimit(id, turnLimit);
  std::string hostToken = NewToken();
  const std::string hash = HashToken(hostToken);
  const Seat host{id, Role::kHost, 0};
  store_.AddSeat(hash, host);
  return Found{StartGame(id, hostToken), host, hash, hostToken};
}

std::variant<Found, std::string> Lobby::Find(std::string_view token) {
  const std::string hash = HashToken(token);
  const std::optional<Seat> seat = store_.FindSeat(hash);
  if (!seat) return std::string("this link opens no seat of a game here");
  std::shared_ptr<OnlineGame> game;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = games_.find(seat->game); found != games_.end()) game = found->second;
  }
  if (!game) return std::string("this game has ended");
  if (game->state() == OnlineGame::State::kBroken)
    return std::string("this game has stopped on the server");
  return Found{game, *seat, hash, std::string(token)};
}

void Lobby::StopAll() {
  std::map<int64_t, std::shared_ptr<OnlineGame>> games;
  {
    const std::lock_guard lock(mutex_);
    games.swap(games_);
  }
  games.clear();
}

}  // namespace server
