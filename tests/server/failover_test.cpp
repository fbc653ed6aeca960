// Two servers on one PostgreSQL database: a game is played by the server
// that holds its lease, and when that server dies (SIGKILL) or stalls
// (SIGSTOP) the other takes the game over from its stored recording. The
// game ends as the same game played without a fault, with no kept key lost
// or taken twice. Needs a PostgreSQL server (scripts/with-postgres.sh).
#include <gtest/gtest.h>

#include <csignal>
#include <random>

#include "server/messages.hpp"
#include "server/players.hpp"
#include "server/recorded_keys.hpp"
#include "server/test_stores.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace server_testing;

constexpr uint32_t kSeed = 11;
constexpr const char* kLeaseMs = "800";
// Long enough for the lease to run out and the game to be rebuilt on a
// loaded machine; the failover itself takes about the lease.
constexpr auto kRejoinLimit = std::chrono::seconds(20);

// Joins the player on the server at port, again and again while the game is
// still held by the server that went away; true once welcomed (its keys
// not kept are sent again then).
bool Rejoin(Player& player, uint16_t port) {
  const auto until = std::chrono::steady_clock::now() + kRejoinLimit;
  while (std::chrono::steady_clock::now() < until) {
    if (Connect(player, port)) {
      while (const auto message = player.client->Next(std::chrono::seconds(2))) {
        if (message->binary) continue;
        if (message->data.rfind("welcome ", 0) == 0) return Handle(player, *message);
        if (message->data.rfind("closed ", 0) == 0) break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

int64_t KeysSent(const OnlineTable& table) {
  int64_t sent = 0;
  for (const Player& player : table.players) sent += player.nextNumber - 1;
  return sent;
}

bool KeyInFlight(const OnlineTable& table) {
  for (const Player& player : table.players)
    if (!player.unacknowledged.empty()) return true;
  return false;
}

class FailoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!database.available()) GTEST_SKIP() << database.skipReason();
  }
  std::unique_ptr<ServerProcess> Server(int which, const char* leaseMs = kLeaseMs) {
    return std::make_unique<ServerProcess>(
        folder.path().string() + "/server" + std::to_string(which), kSeed,
        std::vector<std::string>{"--database", database.address(), "--lease-ms", leaseMs});
  }
  // The same game at one server that never fails, to `years`.
  std::vector<std::string> Uninterrupted(int years) {
    TestDatabase alone(StoreKind::kSqlite);
    const std::string data = folder.path().string() + "/alone";
    {
      ServerProcess server(data, kSeed);
      OnlineTable table;
      EXPECT_TRUE(table.Start(server.port(), 3, 1));
      table.PlayUntil([&] { return table.YearsClosed(years); });
      EXPECT_TRUE(table.YearsClosed(years));
    }
    const auto store = server::OpenSqliteStore(data + "/games.sqlite");
    return KeysAndChecks(*store, 1, years);
  }

  TestDatabase database{StoreKind::kPostgres};
  persistence_testing::TemporaryDirectory folder;
};

TEST_F(FailoverTest, TwentyKillsAtRandomMomentsLoseNoKeyAndChangeNoGame) {
  constexpr int kYears = 2;
  constexpr int kKills = 20;
  const std::vector<std::string> expected = Uninterrupted(kYears);

  std::unique_ptr<ServerProcess> servers[2] = {Server(0), Server(1)};
  int owner = 0;
  OnlineTable table;
  ASSERT_TRUE(table.Start(servers[owner]->port(), 3, 1));
  std::mt19937 random(23);
  int kills = 0;
  while (kills < kKills && !table.YearsClosed(kYears)) {
    // A few keys on, then at a moment with a key sent and not yet kept.
    const int64_t target = KeysSent(table) + std::uniform_int_distribution<int64_t>(1, 6)(random);
    table.PlayUntil([&] { return KeysSent(table) >= target && KeyInFlight(table); },
                    std::chrono::seconds(60));
    servers[owner]->Kill();
    ++kills;
    servers[owner] = Server(owner);  // the spare for the next kill
    owner = 1 - owner;
    for (Player& player : table.players)
      ASSERT_TRUE(Rejoin(player, servers[owner]->port())) << "after kill " << kills;
  }
  EXPECT_EQ(kills, kKills) << "the game ended before every kill";
  table.PlayUntil([&] { return table.YearsClosed(kYears); });
  ASSERT_TRUE(table.YearsClosed(kYears));
  for (auto& server : servers) server.reset();

  // Every takeover replayed the recording with its checks; it is the game
  // played without a fault.
  const auto store = database.Open();
  EXPECT_EQ(FirstDifference(KeysAndChecks(*store, 1, kYears), expected), "");
}

TEST_F(FailoverTest, AStalledFormerOwnerCannotAppendAKey) {
  constexpr int kYears = 1;
  const std::vector<std::string> expected = Uninterrupted(kYears);
  std::unique_ptr<ServerProcess> stalled = Server(0);
  std::unique_ptr<ServerProcess> other = Server(1);
  OnlineTable table;
  ASSERT_TRUE(table.Start(stalled->port(), 3, 1));
  table.PlayUntil([&] { return KeysSent(table) >= 30 && KeyInFlight(table); });
  stalled->Signal(SIGSTOP);
  // The players keep their old connections, whose keys wait in the stalled
  // server's socket; they play on at the other server.
  std::vector<std::unique_ptr<GameClient>> old;
  for (Player& player : table.players) {
    old.push_back(std::move(player.client));
    ASSERT_TRUE(Rejoin(player, other->port()));
  }
  table.PlayUntil([&] { return KeysSent(table) >= 60; });
  // Woken past its lease, it takes the key left in its socket, or the
  // players answer the prompt it showed last on their old connections; it
  // finds its lease gone at the first key it would store.
  stalled->Signal(SIGCONT);
  bool toldMoved = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int64_t number = 1000000;
  while (!toldMoved && std::chrono::steady_clock::now() < until) {
    for (size_t i = 0; i < old.size(); ++i) {
      const auto message = old[i]->Next(std::chrono::milliseconds(20));
      if (!message || message->binary) continue;
      const bool host = table.players[i].host;
      if ((message->data == "prompt turn" && !host) || (message->data == "prompt public" && host))
        old[i]->Send(server::EncodeKeyMessage(number++, {platform::kEnter, 0}));
      toldMoved = toldMoved || message->data.rfind("broken this game moved", 0) == 0;
    }
  }
  EXPECT_TRUE(toldMoved) << "the stalled server never tried to store a key";
  table.PlayUntil([&] { return table.YearsClosed(kYears); });
  ASSERT_TRUE(table.YearsClosed(kYears));
  stalled.reset();
  other.reset();
  const auto store = database.Open();
  EXPECT_EQ(FirstDifference(KeysAndChecks(*store, 1, kYears), expected), "");
}

// A server stopped with SIGTERM gives its games up at once: with a lease
// far longer than the players' patience, the other server still takes the
// game over as soon as they come.
TEST_F(FailoverTest, AServerStoppedCleanlyHandsItsGamesOverAtOnce) {
  std::unique_ptr<ServerProcess> stopping = Server(0, "120000");
  std::unique_ptr<ServerProcess> other = Server(1, "120000");
  OnlineTable table;
  ASSERT_TRUE(table.Start(stopping->port(), 3, 1));
  table.PlayUntil([&] { return KeysSent(table) >= 30; });
  EXPECT_EQ(stopping->Terminate(), 0);
  for (Player& player : table.players) ASSERT_TRUE(Rejoin(player, other->port()));
  const int64_t sent = KeysSent(table);
  table.PlayUntil([&] { return KeysSent(table) >= sent + 10 && !KeyInFlight(table); },
                  std::chrono::seconds(30));
  EXPECT_GE(KeysSent(table), sent + 10);
  EXPECT_FALSE(KeyInFlight(table)) << "the keys at the other server are kept";
}

}  // namespace
