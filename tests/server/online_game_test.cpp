// Online games through the real server on loopback: a host and three seats
// (one country played by the program) play with the tests' auto player, one
// key per prompt, as players at their own devices would.
#include <gtest/gtest.h>

#include "server/messages.hpp"
#include "server/players.hpp"
#include "server/recorded_keys.hpp"
#include "server/store.hpp"
#include "server/tokens.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace server_testing;

constexpr uint32_t kSeed = 11;
constexpr int kYears = 1;

std::vector<std::string> KeysAndChecks(const std::string& data) {
  const auto store = server::OpenSqliteStore(data + "/games.sqlite");
  return server_testing::KeysAndChecks(*store, 1, kYears);
}

TEST(OnlineGameTest, SeatsPlayTheirOwnTurnsAndSeeOnlyTheWaitingScreenOfOthers) {
  persistence_testing::TemporaryDirectory folder;
  const std::string data = folder.path().string() + "/data";
  ServerProcess server(data, kSeed);
  OnlineTable table;
  ASSERT_TRUE(table.Start(server.port(), 3, 1));
  Player spectator;
  spectator.token = table.spectatorToken;
  ASSERT_TRUE(Connect(spectator, server.port()));
  spectator.client->Send(server::EncodeKeyMessage(spectator.nextNumber++, {platform::kEnter, 0}));
  table.players.push_back(std::move(spectator));
  for (Player& player : table.players) player.pokeWhileWaiting = !player.host;
  table.PlayUntil([&] { return table.YearsClosed(kYears); });
  ASSERT_TRUE(table.YearsClosed(kYears)) << "the game did not close year " << kYears << " in time";
  const std::vector<Player>& players = table.players;
  EXPECT_EQ(players[0].refusals, std::vector<std::string>());
  for (size_t i = 1; i < players.size(); ++i) {
    const Player& player = players[i];
    const bool isSpectator = i + 1 == players.size();
    EXPECT_TRUE(player.sawWaitingScreen);
    ASSERT_EQ(player.refusals.size(), isSpectator ? 2u : 1u)
        << ::testing::PrintToString(player.refusals);
    const std::string why = isSpectator ? "spectators watch; their keys do not count" : "it is ";
    EXPECT_EQ(player.refusals[0].find(why), player.refusals[0].find(' ', 8) + 1)
        << player.refusals[0];
  }
  EXPECT_EQ(server.Terminate(), 0);
  // The spectator's keys were never kept.
  const auto store = server::OpenSqliteStore(data + "/games.sqlite");
  EXPECT_EQ(store->LastKeyNumber(1, server::HashToken(players.back().token)), 0);
}

TEST(OnlineGameTest, AKilledServerRestartsAndTheGameEndsAsIfUninterrupted) {
  persistence_testing::TemporaryDirectory folder;
  const std::string once = folder.path().string() + "/once";
  {
    ServerProcess server(once, kSeed);
    OnlineTable table;
    ASSERT_TRUE(table.Start(server.port(), 3, 1));
    table.PlayUntil([&] { return table.YearsClosed(kYears); });
    ASSERT_TRUE(table.YearsClosed(kYears));
  }
  const std::string killed = folder.path().string() + "/killed";
  auto server = std::make_unique<ServerProcess>(killed, kSeed);
  OnlineTable table;
  ASSERT_TRUE(table.Start(server->port(), 3, 1));
  // Killed twice, each time in a seat's turn with its key in flight.
  for (const int64_t afterKeys : {20, 45}) {
    table.PlayUntil([&] {
      for (const Player& p : table.players)
        if (!p.host && p.nextNumber > afterKeys && !p.unacknowledged.empty()) return true;
      return false;
    });
    server->Kill();
    server = std::make_unique<ServerProcess>(killed, kSeed);
    for (Player& player : table.players) ASSERT_TRUE(Connect(player, server->port()));
  }
  table.PlayUntil([&] { return table.YearsClosed(kYears); });
  ASSERT_TRUE(table.YearsClosed(kYears));
  server.reset();
  EXPECT_EQ(KeysAndChecks(killed), KeysAndChecks(once));
}

}  // namespace
