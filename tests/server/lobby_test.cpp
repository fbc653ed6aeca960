// The lobby in the server's own process: a game nobody is connected to
// leaves memory and comes back from its stored recording as it was.
#include "server/lobby.hpp"

#include <gtest/gtest.h>

#include <condition_variable>

#include "server/players.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace std::chrono_literals;

// A connection as the game sees it, keeping what it was sent.
class Screen : public server::Viewer {
 public:
  void SendText(std::string text) override {
    const std::lock_guard lock(mutex_);
    texts_.push_back(std::move(text));
    changed_.notify_all();
  }
  void SendFrame(std::string bytes) override {
    const std::lock_guard lock(mutex_);
    frame_ = std::move(bytes);
    changed_.notify_all();
  }
  void Close(std::string reason) override { SendText("closed " + reason); }

  bool WaitForText(const std::string& text, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(
        lock, limit, [&] { return std::find(texts_.begin(), texts_.end(), text) != texts_.end(); });
  }
  std::string TextStarting(const std::string& prefix) {
    const std::lock_guard lock(mutex_);
    for (const std::string& text : texts_)
      if (text.rfind(prefix, 0) == 0) return text;
    return {};
  }
  // The frame once nothing new has come for a while.
  std::string SettledFrame() {
    std::unique_lock lock(mutex_);
    for (int i = 0; i < 50; ++i) {
      const std::string seen = frame_;
      if (!changed_.wait_for(lock, 200ms, [&] { return frame_ != seen; }) && !seen.empty())
        return seen;
    }
    return frame_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> texts_;
  std::string frame_;
};

// Polls the lobby until it holds `count` games, or the limit passes.
bool ResidentBecomes(server::Lobby& lobby, size_t count, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (lobby.Resident() != count && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  return lobby.Resident() == count;
}

TEST(LobbyTest, AnIdleGameLeavesMemoryAndIsRebuiltAsItWasOnItsNextSeat) {
  persistence_testing::TemporaryDirectory folder;
  auto store = server::OpenSqliteStore(folder.path().string() + "/games.sqlite");
  server::LobbySettings settings;
  settings.game = {folder.path().string(), 5};
  settings.lease = 300ms;  // renewed several times while the game is held
  settings.idle = 400ms;
  server::Lobby lobby(*store, settings);

  auto made = lobby.NewGame(0);
  ASSERT_TRUE(std::holds_alternative<server::Found>(made)) << std::get<std::string>(made);
  auto found = std::get<server::Found>(std::move(made));
  const std::string token = found.token;
  auto screen = std::make_shared<Screen>();
  found.game->Join(screen, found.seat, found.hash, found.token);
  const std::deque<platform::Key> keys = server_testing::SetUpKeys(2, 1);
  const server::Seated host{found.seat, found.hash, {}};
  for (int64_t number = 1; number <= 3; ++number) {
    found.game->Type({screen, host, number, keys[static_cast<size_t>(number - 1)]});
    ASSERT_TRUE(screen->WaitForText("ack " + std::to_string(number), 5s));
  }
  // Held for longer than the idle time and several lease terms: it stays.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(lobby.Resident(), 1u);
  found.game->Type({screen, host, 4, keys[3]});
  ASSERT_TRUE(screen->WaitForText("ack 4", 5s)) << "its lease was renewed";
  const std::string before = screen->SettledFrame();

  found.game->Leave(screen.get());
  found = {};
  ASSERT_TRUE(ResidentBecomes(lobby, 0, 5s)) << "the idle game stayed in memory";

  auto again = lobby.Find(token);
  ASSERT_TRUE(std::holds_alternative<server::Found>(again)) << std::get<std::string>(again);
  found = std::get<server::Found>(std::move(again));
  EXPECT_EQ(lobby.Resident(), 1u);
  auto back = std::make_shared<Screen>();
  found.game->Join(back, found.seat, found.hash, found.token);
  EXPECT_EQ(back->TextStarting("welcome "), "welcome host 0 4 1");
  EXPECT_EQ(back->SettledFrame(), before) << "it came back to the screen it left";
  found.game->Type({back, host, 5, keys[4]});
  ASSERT_TRUE(back->WaitForText("ack 5", 5s));
  found.game->Type({back, host, 4, keys[3]});  // sent again: kept once only
  EXPECT_TRUE(back->WaitForText("ack 4", 5s));
  int keyLines = 0;
  for (const std::string& line : store->Lines(found.game->id()))
    keyLines += line.rfind("key ", 0) == 0;
  EXPECT_EQ(keyLines, 5) << "every key stored once";
}

}  // namespace
