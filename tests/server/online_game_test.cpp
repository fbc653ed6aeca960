// Online games through the real server on loopback: a host and three seats
// (one country played by the program) play with the tests' auto player, one
// key per prompt, as players at their own devices would.
#include <gtest/gtest.h>

#include <algorithm>

#include "recording/recording_file.hpp"
#include "server/messages.hpp"
#include "server/players.hpp"
#include "server/recorded_keys.hpp"
#include "server/store.hpp"
#include "server/tokens.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace server_testing;

// The server gets the same seed in each test here, so two separate runs can be compared line by
// line.
constexpr uint32_t kSeed = 11;
constexpr int kYears = 1;

// Reads game 1 straight from the database file, which is why the callers end their server first.
std::vector<std::string> KeysAndChecks(const std::string& data) {
  const auto store = server::OpenSqliteStore(data + "/games.sqlite");
  return server_testing::KeysAndChecks(*store, 1, kYears);
}

// Seats press keys out of turn on purpose, and the refusals they collect show that the server knew
// whose turn it was.
TEST(OnlineGameTest, SeatsPlayTheirOwnTurnsAndSeeOnlyTheWaitingScreenOfOthers) {
  persistence_testing::TemporaryDirectory folder;
  const std::string data = folder.path().string() + "/data";
  ServerProcess server(data, kSeed);
  OnlineTable table;
  ASSERT_TRUE(table.Start(server.port(), 3, 1));
  Player spectator;
  spectator.token = table.spectatorToken;
  ASSERT_TRUE(Connect(spectator, server.port()));
  // This key goes out as soon as the spectator has joined. Together with the later poke it makes
  // two refusals, where a seat gets one.
  spectator.client->Send(server::EncodeKeyMessage(spectator.nextNumber++, {platform::kEnter, 0}));
  // The spectator has to be last: the loop below recognises it by its index, and the final check
  // takes players.back().
  table.players.push_back(std::move(spectator));
  // The host is left out, and so its list of refusals must stay empty.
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
    // "refused " is eight characters, so the search from 8 finds the space after the key number.
    // In "refused 12 it is ..." that space is at 10 and the reason must begin at 11.
    EXPECT_EQ(player.refusals[0].find(why), player.refusals[0].find(' ', 8) + 1)
        << player.refusals[0];
  }
  // Ending the server here also finishes its use of the database before the test opens it.
  EXPECT_EQ(server.Terminate(), 0);
  // The spectator's keys were never kept.
  const auto store = server::OpenSqliteStore(data + "/games.sqlite");
  EXPECT_EQ(store->LastKeyNumber(1, server::HashToken(players.back().token)), 0);
}

// Plays one game straight through and one with two kills, both from the same seed, and compares
// what was stored.
TEST(OnlineGameTest, AKilledServerRestartsAndTheGameEndsAsIfUninterrupted) {
  persistence_testing::TemporaryDirectory folder;
  const std::string once = folder.path().string() + "/once";
  {
    // The table is declared after the server, so at the end of the block its clients go first and
    // the server is then stopped by its destructor.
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
    // Stops at a moment when a seat has sent a key and has no acknowledgement yet. The server may
    // or may not have stored that key, which is the case a restart must get right.
    table.PlayUntil([&] {
      for (const Player& p : table.players)
        if (!p.host && p.nextNumber > afterKeys && !p.unacknowledged.empty()) return true;
      return false;
    });
    server->Kill();
    server = std::make_unique<ServerProcess>(killed, kSeed);
    // The new server listens on a new free port, so the old connections are of no use and each
    // player joins again with its token.
    for (Player& player : table.players) ASSERT_TRUE(Connect(player, server->port()));
  }
  table.PlayUntil([&] { return table.YearsClosed(kYears); });
  ASSERT_TRUE(table.YearsClosed(kYears));
  // The server has to be gone before its database is read for the comparison.
  server.reset();
  EXPECT_EQ(KeysAndChecks(killed), KeysAndChecks(once));
}

}  // namespace

namespace {

// The links a host is sent, in order.
std::vector<std::string> LinksOf(GameClient& host) {
  std::vector<std::string> links;
  // The spectator link comes last and ends the loop. If it does not come within five seconds the
  // list is returned short, and the caller's count fails.
  while (const auto link = host.WaitFor("link ", std::chrono::seconds(5))) {
    links.push_back(*link);
    if (link->rfind("link spectator ", 0) == 0) break;
  }
  return links;
}

TEST(OnlineGameTest, TheHostAloneGetsTheLinksAgainAlsoAfterARestart) {
  persistence_testing::TemporaryDirectory folder;
  const std::string data = folder.path().string() + "/data";
  auto server = std::make_unique<ServerProcess>(data, kSeed);
  OnlineTable table;
  ASSERT_TRUE(table.Start(server->port(), 2, 1));
  std::vector<std::string> first;
  // The expected beginnings, such as "link seat 1 " and the token. They are compared as prefixes
  // because a line may go on after the token.
  for (size_t i = 0; i < table.seatTokens.size(); ++i)
    first.push_back("link seat " + std::to_string(i + 1) + " " + table.seatTokens[i]);
  // The first run asks the server that made the game. The second asks one started after a kill,
  // which can know the links from the data folder alone.
  for (int run = 0; run < 2; ++run) {
    Player host;
    host.token = table.players[0].token;
    ASSERT_TRUE(Connect(host, server->port()));
    host.client->Send("links");
    const std::vector<std::string> links = LinksOf(*host.client);
    ASSERT_EQ(links.size(), 3u) << run;
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(links[i].rfind(first[i], 0), 0u) << run;
    EXPECT_EQ(links[2], "link spectator " + table.spectatorToken);
    server->Kill();
    server = std::make_unique<ServerProcess>(data, kSeed);
  }
  Player seat;
  seat.token = table.seatTokens[0];
  ASSERT_TRUE(Connect(seat, server->port()));
  seat.client->Send("links");
  // The 0 stands where a key number would be. Key messages count from 1, so it cannot be taken for
  // the refusal of a key.
  EXPECT_TRUE(seat.client->WaitFor("refused 0 only the host may ask for the links",
                                   std::chrono::seconds(5)));
}

// Two servers: one with the normal bounds, which refuses 30 seconds, and one whose lower bound is
// set to a second so that a year can pass quickly.
TEST(OnlineGameTest, ATurnLimitPlaysOnForAbsentSeatsAndIsKeptWithTheGame) {
  persistence_testing::TemporaryDirectory folder;
  const std::string data = folder.path().string() + "/data";
  {
    ServerProcess strict(folder.path().string() + "/strict", kSeed);
    GameClient client(strict.port());
    client.Send("new 30");
    EXPECT_EQ(client.WaitFor("closed ", std::chrono::seconds(5)),
              "closed a turn limit is from 1 minute to 30 days");
  }
  auto server = std::make_unique<ServerProcess>(
      data, kSeed, std::vector<std::string>{"--shortest-turn-limit", "1"});
  OnlineTable table;
  table.hello = "new 1";
  ASSERT_TRUE(table.Start(server->port(), 1, 1, false));
  // Dropping the players closes their connections, so the keys that follow can come from no seat.
  table.players.clear();  // everyone leaves after the set-up
  // Restarted while nobody is there: the limit comes back with the game.
  server->Kill();
  server = std::make_unique<ServerProcess>(data, kSeed,
                                           std::vector<std::string>{"--shortest-turn-limit", "1"});
  // The watcher joins as a spectator, whose keys do not count, so year 1 closes without help from
  // this connection.
  GameClient watching(server->port());
  watching.Send("join " + table.spectatorToken);
  EXPECT_TRUE(watching.WaitFor("year 1", std::chrono::seconds(150)))
      << "year 1 did not close on the limit's keys";
  server.reset();
  const auto store = server::OpenSqliteStore(data + "/games.sqlite");
  EXPECT_EQ(store->TurnLimit(1), 1);
  const std::vector<std::string> played = KeysAndChecks(data);
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played.back().rfind("year 1 ", 0), 0u) << "the stored recording closes year 1";
}

}  // namespace

namespace {

// The stored recording as another build would have written it: its
// program's version, and (numbersDiffer) a first check that this build's
// numbers do not reach, each line sealed again.
std::vector<std::string> AsStoredBy(const std::vector<std::string>& lines, bool numbersDiffer) {
  // The stored lines carry their own line ends and are joined as they are. An unreadable recording
  // fails the test and returns an empty list.
  std::string text;
  for (const std::string& line : lines) text += line;
  platform::RecordingRead read = platform::ReadRecording(text);
  EXPECT_TRUE(read.recording) << read.error;
  if (!read.recording) return {};
  read.recording->header.program = "0.0-old";
  platform::RecordingLines sealed;
  std::vector<std::string> out{sealed.Header(read.recording->header)};
  for (platform::Record record : read.recording->records) {
    // Flipping the lowest bit is sure to give a different checksum. The record is a copy, so what
    // was read stays as it was.
    if (numbersDiffer && record.kind == platform::RecordKind::kBegin) record.point.checksum ^= 1;
    out.push_back(sealed.Line(record));
  }
  return out;
}

// With another program version alone the game must go on. With a checksum that does not match it
// must be stopped, and in both cases the stored rows must stay the same.
TEST(OnlineGameTest, AGameStoredByAnotherVersionPlaysOnOrIsKeptAsItWas) {
  persistence_testing::TemporaryDirectory folder;
  const std::string data = folder.path().string() + "/data";
  std::string seatToken;
  {
    ServerProcess server(data, kSeed);
    OnlineTable table;
    ASSERT_TRUE(table.Start(server.port(), 2, 1));
    seatToken = table.seatTokens.at(0);
    EXPECT_EQ(server.Terminate(), 0);
  }
  const std::vector<std::string> played = server::OpenSqliteStore(data + "/games.sqlite")->Lines(1);
  // Both passes start from the lines first played, so the second does not inherit the changes of
  // the first.
  for (const bool numbersDiffer : {false, true}) {
    // In the same folder: the recording names the game's saved-game file.
    const std::string& copy = data;
    const std::vector<std::string> old = AsStoredBy(played, numbersDiffer);
    {
      const auto store = server::OpenSqliteStore(copy + "/games.sqlite");
      // Lines are written under a lease, as a server would do it, and the lease is given back
      // before the server below takes up the game.
      const std::optional<server::Lease> lease = store->TakeLease(1, std::chrono::seconds(10));
      ASSERT_TRUE(lease);
      for (size_t i = 0; i < old.size(); ++i)
        store->PutLine(*lease, static_cast<int64_t>(i), {old[i], {}, 0});
      store->ReleaseLease(*lease);
    }
    ServerProcess server(copy, kSeed);
    GameClient seat(server.port());
    seat.Send("join " + seatToken);
    if (numbersDiffer) {
      EXPECT_EQ(seat.WaitFor("closed ", std::chrono::seconds(10)),
                "closed this game has stopped on the server");
    } else {
      EXPECT_TRUE(seat.WaitFor("welcome seat 1 ", std::chrono::seconds(10)))
          << seat.WaitFor("closed ", std::chrono::seconds(1)).value_or("");
      // Next, not WaitFor: the message right after the welcome has to be the binary frame.
      const auto frame = seat.Next(std::chrono::seconds(10));
      EXPECT_TRUE(frame && frame->binary) << "the rebuilt game shows its screen";
    }
    EXPECT_EQ(server.Terminate(), 0);
    // Comparing with the rewritten lines shows that the server neither put its own version in the
    // header nor added a row.
    EXPECT_EQ(server::OpenSqliteStore(copy + "/games.sqlite")->Lines(1), old)
        << "rows are never written over (numbers differ: " << numbersDiffer << ")";
  }
}

}  // namespace
