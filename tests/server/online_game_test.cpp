// Online games through the real server on loopback: a host and three seats
// (one country played by the program) play with the tests' auto player, one
// key per prompt, as players at their own devices would.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <sstream>

#include "platform/recording_file.hpp"
#include "server/game_client.hpp"
#include "server/messages.hpp"
#include "server/store.hpp"
#include "server/tokens.hpp"
#include "support/auto_player.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace server_testing;

constexpr uint32_t kSeed = 11;
constexpr int kYears = 1;
constexpr auto kGameTime = 120s;

struct Player {
  std::string token;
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
};

bool IsWaitingScreen(const platform::Frame& frame) {
  std::string row;
  for (int c = 3; c <= 13; ++c) row += static_cast<char>(frame.at(2, c).ch);
  return row == "Online game";
}

void SendKey(Player& player, platform::Key key) {
  const int64_t number = player.nextNumber++;
  player.unacknowledged[number] = key;
  player.client->Send(server::EncodeKeyMessage(number, key));
}

// A prompt for this player: the set-up script first, then the auto player.
// A key not yet acknowledged is this prompt's answer already.
void Answer(Player& player) {
  if (!player.unacknowledged.empty() || !player.frame) return;
  if (!player.script.empty()) {
    SendKey(player, player.script.front());
    player.script.pop_front();
    return;
  }
  if (const auto key = player.autoPlayer(*player.frame)) SendKey(player, *key);
}

void Handle(Player& player, const Message& message) {
  if (message.binary) {
    player.frame = server::DecodeFrame(message.data);
    ASSERT_TRUE(player.frame) << "a frame of the wrong size";
    if (IsWaitingScreen(*player.frame)) {
      if (player.pokeWhileWaiting && !player.sawWaitingScreen)
        player.client->Send(server::EncodeKeyMessage(player.nextNumber++, {platform::kEnter, 0}));
      player.sawWaitingScreen = true;
    }
    return;
  }
  const std::string& text = message.data;
  if (text == "prompt turn" && !player.host) return Answer(player);
  if (text == "prompt public" && player.host) return Answer(player);
  if (text.rfind("ack ", 0) == 0) {
    player.unacknowledged.erase(player.unacknowledged.begin(),
                                player.unacknowledged.upper_bound(std::stoll(text.substr(4))));
  } else if (text.rfind("year ", 0) == 0) {
    player.yearsClosed = std::stoi(text.substr(5));
  } else if (text.rfind("refused", 0) == 0 || text.rfind("closed", 0) == 0 ||
             text.rfind("broken", 0) == 0) {
    player.refusals.push_back(text);
  } else if (text.rfind("welcome ", 0) == 0) {
    // welcome ROLE COUNTRY LAST-KEPT GAME: the keys after LAST-KEPT are sent again.
    std::istringstream words(text.substr(8));
    std::string role;
    int country = 0;
    int64_t kept = 0;
    words >> role >> country >> kept;
    player.unacknowledged.erase(player.unacknowledged.begin(),
                                player.unacknowledged.upper_bound(kept));
    for (const auto& [number, key] : player.unacknowledged)
      player.client->Send(server::EncodeKeyMessage(number, key));
  }
}

void Connect(Player& player, uint16_t port) {
  player.client = std::make_unique<GameClient>(port);
  ASSERT_TRUE(player.client->connected());
  player.client->Send("join " + player.token);
}

class OnlineGameTest : public ::testing::Test {
 protected:
  // The host starts the game and plays its set-up; the seats join with
  // their links once it is done.
  void StartGame(ServerProcess& server) {
    Player host;
    host.host = true;
    host.client = std::make_unique<GameClient>(server.port());
    ASSERT_TRUE(host.client->connected());
    host.client->Send("new");
    const auto hostLine = host.client->WaitFor("host ", 5s);
    ASSERT_TRUE(hostLine);
    host.token = hostLine->substr(5);
    for (const char* text : {"\r", "n\r", "n\r", "3\r", "1\r", "H1\r", "H2\r", "H3\r", "\r\r"})
      for (const char* c = text; *c != '\0'; ++c)
        host.script.push_back({static_cast<uint8_t>(*c), 0});
    players.push_back(std::move(host));
    std::vector<std::string> seatTokens;
    PlayUntil([&] { return seatTokens.size() == 3 && !spectatorToken.empty(); }, &seatTokens);
    ASSERT_EQ(seatTokens.size(), 3u);
    for (const std::string& token : seatTokens) {
      Player seat;
      seat.token = token;
      Connect(seat, server.port());
      players.push_back(std::move(seat));
    }
  }

  // Every player reads and answers until done() or the time is up.
  template <typename Done>
  void PlayUntil(Done done, std::vector<std::string>* links = nullptr,
                 std::chrono::seconds limit = kGameTime) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) {
      for (Player& player : players) {
        while (const auto message = player.client->Next(1ms)) {
          if (links && message->data.rfind("link seat ", 0) == 0) {
            std::istringstream words(message->data.substr(10));
            std::string row, token;
            words >> row >> token;
            links->push_back(token);
          } else if (message->data.rfind("link spectator ", 0) == 0) {
            spectatorToken = message->data.substr(15);
          }
          Handle(player, *message);
          if (HasFatalFailure()) return;
        }
      }
    }
  }

  bool YearsClosed(int years) const { return players[0].yearsClosed >= years; }

  // What decides a game: every key the game took, in order, and every check.
  static std::vector<std::string> KeysAndChecks(const std::string& data) {
    const auto store = server::OpenSqliteStore(data + "/games.sqlite");
    std::string text;
    for (const std::string& line : store->Lines(1)) text += line;
    const platform::RecordingRead read = platform::ReadRecording(text);
    EXPECT_TRUE(read.recording) << read.error;
    std::vector<std::string> kept;
    if (!read.recording) return kept;
    for (const platform::Record& r : read.recording->records) {
      if (r.kind == platform::RecordKind::kKey)
        kept.push_back("key " + std::to_string(r.key.code) + " " + std::to_string(r.key.scan));
      else if (r.kind == platform::RecordKind::kYear)
        kept.push_back("year " + std::to_string(r.point.year) + " " +
                       std::to_string(r.point.checksum));
    }
    // Up to the close of the last year both runs played.
    const std::string last = "year " + std::to_string(kYears) + " ";
    const auto closed = std::find_if(kept.begin(), kept.end(),
                                     [&](const std::string& k) { return k.rfind(last, 0) == 0; });
    EXPECT_NE(closed, kept.end());
    if (closed != kept.end()) kept.erase(closed + 1, kept.end());
    return kept;
  }

  std::vector<Player> players;
  std::string spectatorToken;
};

TEST_F(OnlineGameTest, SeatsPlayTheirOwnTurnsAndSeeOnlyTheWaitingScreenOfOthers) {
  persistence_testing::TemporaryDirectory folder;
  const std::string data = folder.path().string() + "/data";
  ServerProcess server(data, kSeed);
  StartGame(server);
  ASSERT_FALSE(HasFatalFailure());
  Player spectator;
  spectator.token = spectatorToken;
  Connect(spectator, server.port());
  spectator.client->Send(server::EncodeKeyMessage(spectator.nextNumber++, {platform::kEnter, 0}));
  players.push_back(std::move(spectator));
  for (Player& player : players) player.pokeWhileWaiting = !player.host;
  PlayUntil([&] { return YearsClosed(kYears); });
  ASSERT_TRUE(YearsClosed(kYears)) << "the game did not close year " << kYears << " in time";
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
  // The seats' keys that counted were kept once each; the refused ones not at all.
  const auto store = server::OpenSqliteStore(data + "/games.sqlite");
  EXPECT_EQ(store->LastKeyNumber(1, server::HashToken(players.back().token)), 0);
}

TEST_F(OnlineGameTest, AKilledServerRestartsAndTheGameEndsAsIfUninterrupted) {
  persistence_testing::TemporaryDirectory folder;
  const std::string once = folder.path().string() + "/once";
  {
    ServerProcess server(once, kSeed);
    StartGame(server);
    ASSERT_FALSE(HasFatalFailure());
    PlayUntil([&] { return YearsClosed(kYears); });
    ASSERT_TRUE(YearsClosed(kYears));
  }
  players.clear();
  spectatorToken.clear();

  const std::string killed = folder.path().string() + "/killed";
  auto server = std::make_unique<ServerProcess>(killed, kSeed);
  StartGame(*server);
  ASSERT_FALSE(HasFatalFailure());
  // Killed twice: in a seat's turn with its key in flight, then again later.
  for (const int64_t afterKeys : {20, 45}) {
    PlayUntil([&] {
      for (const Player& p : players)
        if (!p.host && p.nextNumber > afterKeys && !p.unacknowledged.empty()) return true;
      return false;
    });
    server->Kill();
    server = std::make_unique<ServerProcess>(killed, kSeed);
    for (Player& player : players) Connect(player, server->port());
  }
  PlayUntil([&] { return YearsClosed(kYears); });
  ASSERT_TRUE(YearsClosed(kYears));
  server.reset();
  EXPECT_EQ(KeysAndChecks(killed), KeysAndChecks(once));
}

}  // namespace
