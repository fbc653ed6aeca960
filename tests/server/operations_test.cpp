// What operators of a server rely on: the health, readiness and metrics
// endpoints, log lines that never hold a token, and a drain on SIGTERM that
// takes nothing new, tells every player and exits 0 with every key kept.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>

#include "server/game_client.hpp"
#include "server/guess_limit.hpp"
#include "server/metrics.hpp"
#include "server/players.hpp"
#include "server/service_log.hpp"
#include "server/web_requests.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace server_testing;

// The value of a metric's line in the text format ("NAME VALUE"), or -1.
double MetricValue(const std::string& text, const std::string& name) {
  // The space after the name keeps "c" from matching "c_count". A label belongs to the name, as in
  // c_bucket{le="1"}.
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind(name + " ", 0) == 0) return std::stod(line.substr(name.size() + 1));
  return -1;
}

// A file that cannot be opened gives an empty text, so a check that looks for an event in it
// fails.
std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(LogLineTest, ValuesThatCouldForgeALineOrAFieldAreQuotedAndEscaped) {
  // A space, an equals sign, a quote, a backslash or an empty value brings quotes around the
  // value. The line break becomes \x0a, so "event=forged" stays inside the value and cannot begin
  // a line.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", " event=e key=plain"},
      {"two words", " event=e key=\"two words\""},
      {"a=b", " event=e key=\"a=b\""},
      {"say \"hi\"", " event=e key=\"say \\\"hi\\\"\""},
      {"line\nevent=forged", " event=e key=\"line\\x0aevent=forged\""},
      {"back\\slash", " event=e key=\"back\\\\slash\""},
      {"", " event=e key=\"\""},
  };
  for (const auto& [value, expected] : cases) {
    const std::string line = server::LogLine("e", {{"key", value}});
    ASSERT_EQ(line.rfind("time=", 0), 0u);
    // Cutting at the first space drops the time field, which differs from run to run.
    EXPECT_EQ(line.substr(line.find(' ')), expected) << value;
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

TEST(CommitTimesTest, BucketsCountEveryCommitAtOrBelowTheirBound) {
  server::CommitTimes times;
  // Buckets are cumulative and include their bound: 100 and 500 microseconds both count at 0.0005,
  // 3000 first counts at 0.005, and two seconds counts under +Inf alone. The sum is 0.0001 +
  // 0.0005 + 0.003 + 2 = 2.0036 seconds.
  for (const auto took : {std::chrono::microseconds(100), std::chrono::microseconds(500),
                          std::chrono::microseconds(3000), std::chrono::microseconds(2000000)})
    times.Add(took);
  const std::string text = times.Render("c");
  EXPECT_EQ(MetricValue(text, "c_bucket{le=\"0.0005\"}"), 2) << text;
  EXPECT_EQ(MetricValue(text, "c_bucket{le=\"0.0025\"}"), 2);
  EXPECT_EQ(MetricValue(text, "c_bucket{le=\"0.005\"}"), 3);
  EXPECT_EQ(MetricValue(text, "c_bucket{le=\"1\"}"), 3);
  EXPECT_EQ(MetricValue(text, "c_bucket{le=\"+Inf\"}"), 4);
  EXPECT_EQ(MetricValue(text, "c_count"), 4);
  EXPECT_NEAR(MetricValue(text, "c_sum"), 2.0036, 1e-9);
}

class OperationsTest : public ::testing::Test {
 protected:
  // Must stay declared first, since the initialisers of data and log use its path. Each test gets
  // a fixture and folder of its own.
  persistence_testing::TemporaryDirectory folder;
  std::string data = folder.path().string() + "/data";
  std::string log = folder.path().string() + "/server.log";
};

TEST_F(OperationsTest, EndpointsTellHealthReadinessAndWhatTheServerCounts) {
  ServerProcess server(data, 3, {}, std::chrono::seconds(30), log);
  EXPECT_EQ(HttpGet(server.port(), "/healthz").body, "ok\n");
  const Reply ready = HttpGet(server.port(), "/readyz");
  EXPECT_EQ(ready.status, 200);
  EXPECT_EQ(ready.body, "ready\n");

  OnlineTable table;
  ASSERT_TRUE(table.Start(server.port(), 2, 1));
  const Reply metrics = HttpGet(server.port(), "/metrics");
  EXPECT_EQ(metrics.status, 200);
  EXPECT_EQ(metrics.type, "text/plain; version=0.0.4; charset=utf-8");
  const std::string& text = metrics.body;
  EXPECT_EQ(MetricValue(text, "imperial_helm_up"), 1);
  EXPECT_EQ(MetricValue(text, "imperial_helm_ready"), 1);
  EXPECT_EQ(MetricValue(text, "imperial_helm_games_active"), 1);
  EXPECT_EQ(MetricValue(text, "imperial_helm_games_stored"), 1);
  // The request that fetches the metrics is itself a connection to the server but is not in this
  // number.
  EXPECT_EQ(MetricValue(text, "imperial_helm_connections"), 3) << "the host and two seats";
  const double keys = MetricValue(text, "imperial_helm_keys_total");
  EXPECT_GE(keys, static_cast<double>(SetUpKeys(2, 1).size())) << "the set-up's keys";
  // Strictly more than the keys, because the recording also has lines that are not keys.
  EXPECT_GT(MetricValue(text, "imperial_helm_commit_seconds_count"), keys)
      << "every key and the recording's other lines are committed";
  EXPECT_NE(text.find("# TYPE imperial_helm_commit_seconds histogram"), std::string::npos);

  // Every line of the log is one event, and no token is ever in it.
  const std::string lines = FileText(log);
  EXPECT_NE(lines.find("event=serving scheme=http bind=127.0.0.1"), std::string::npos) << lines;
  EXPECT_NE(lines.find("event=seat_taken peer=127.0.0.1 game=1 role=host"), std::string::npos);
  for (const std::string& token : table.seatTokens) EXPECT_EQ(lines.find(token), std::string::npos);
  EXPECT_EQ(lines.find(table.players[0].token), std::string::npos);
}

// Follows one drain from both sides: new clients are turned away while the connected ones are
// told, and a second server then shows which keys were kept.
TEST_F(OperationsTest, SigtermDrainsTellsEveryPlayerAndKeepsEveryKey) {
  auto server = std::make_unique<ServerProcess>(data, 3, std::vector<std::string>{},
                                                std::chrono::seconds(30), log);
  const uint16_t port = server->port();
  OnlineTable table;
  ASSERT_TRUE(table.Start(port, 2, 1));
  table.PlayUntil([&] { return table.players[1].nextNumber > 3; }, 60s);
  // A client that does not read holds the drain open for its bound.
  GameClient deaf(port);
  ASSERT_TRUE(deaf.connected());

  // Terminate blocks until the process has ended, so it runs on another thread while this one
  // watches the drain.
  auto stopped = std::async(std::launch::async, [&] { return server->Terminate(); });
  Reply ready;
  // Readiness changes some time after the signal, so it is polled up to 40 times, 25 ms apart.
  for (int i = 0; i < 40 && ready.status != 503; ++i) {
    std::this_thread::sleep_for(25ms);
    ready = HttpGet(port, "/readyz");
  }
  EXPECT_EQ(ready.status, 503);
  EXPECT_EQ(ready.body, "draining\n");
  GameClient late(port);
  EXPECT_FALSE(late.connected());
  EXPECT_EQ(late.refusal(), "the server is stopping; try again in a moment\n");
  // Waiting here also makes sure that the process is gone before its log is read and its port is
  // used again.
  EXPECT_EQ(stopped.get(), 0) << "a drained server exits 0";

  for (Player& player : table.players) {
    EXPECT_TRUE(player.client->WaitFor("restarting the server is stopping", 5s));
    // Next must come back empty because the connection closed. That same call sets the close code
    // checked below.
    EXPECT_FALSE(player.client->Next(1s));
    EXPECT_EQ(player.client->closeCode(), 1012) << "the WebSocket's code for a restart";
  }
  const std::string lines = FileText(log);
  EXPECT_NE(lines.find("event=draining"), std::string::npos) << lines;
  EXPECT_NE(lines.find("event=drained"), std::string::npos) << lines;

  // Back on the same port: every key a seat was told was kept is there.
  server = std::make_unique<ServerProcess>(
      data, 3, std::vector<std::string>{"--port", std::to_string(port)});
  for (Player& player : table.players) {
    // The server may have kept a key whose acknowledgement was lost. With nextNumber 6 and key 5
    // unacknowledged, sent is 5 and acknowledged is 4, so the welcome may report 4 or 5.
    const int64_t sent = player.nextNumber - 1;
    const auto acknowledged =
        player.unacknowledged.empty() ? sent : player.unacknowledged.begin()->first - 1;
    player.client = std::make_unique<GameClient>(port);
    player.client->Send("join " + player.token);
    const auto welcome = player.client->WaitFor("welcome ", 10s);
    ASSERT_TRUE(welcome);
    long long kept = -1;
    // Skips the role and the seat number and reads the last key kept: "welcome host 0 4 1" gives
    // 4. If the text does not match, kept stays -1 and fails the check.
    std::sscanf(welcome->c_str(), "welcome %*s %*d %lld", &kept);
    EXPECT_GE(kept, acknowledged) << *welcome;
    EXPECT_LE(kept, sent) << *welcome;
  }
}

TEST_F(OperationsTest, LinksThatOpenNoSeatAreLimitedPerAddressAndLogged) {
  ServerProcess server(data, 3, {}, std::chrono::seconds(30), log);
  OnlineTable table;
  ASSERT_TRUE(table.Start(server.port(), 1, 1));
  int wrong = 0;
  std::string refusal;
  for (; wrong < 30; ++wrong) {
    GameClient guess(server.port());
    // 31 zeros and one digit have the length and form of a token, so it is refused as unknown and
    // not as a malformed message.
    guess.Send("join " + std::string(31, '0') + std::to_string(wrong % 10));
    refusal = guess.WaitFor("closed ", 5s).value_or("");
    if (refusal != "closed this link opens no seat of a game here") break;
  }
  // The loop stops at the first different answer. Guesses 0 to 9 get the plain refusal and the
  // eleventh meets the limit, so wrong is 10.
  EXPECT_EQ(wrong, 10) << "a burst of ten wrong links";
  EXPECT_EQ(refusal,
            "closed too many links that open no seat came from this address; wait a minute");
  GameClient right(server.port());
  right.Send("join " + table.seatTokens[0]);
  EXPECT_TRUE(right.WaitFor("closed too many links", 5s)) << "the address waits, whatever it holds";
  EXPECT_TRUE(table.players[0].client->connected()) << "the game played meanwhile is untouched";
  EXPECT_NE(FileText(log).find("reason=\"too many links that open no seat"), std::string::npos);
  // At least two: the eleventh guess and the right link that was turned away after it.
  EXPECT_GE(
      MetricValue(HttpGet(server.port(), "/metrics").body, "imperial_helm_guesses_limited_total"),
      2);
}

// The times are passed in, so no waiting is needed. Six a minute is one every ten seconds, hence
// refused at 9 and allowed at 10. Asking Allowed uses nothing up; Missed does.
TEST(GuessLimitTest, AnAddressGetsATenBurstThenSixAMinute) {
  server::GuessLimit limit;
  const auto start = server::GuessLimit::Clock::now();
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(limit.Allowed("a", start));
    limit.Missed("a", start);
  }
  EXPECT_FALSE(limit.Allowed("a", start));
  EXPECT_TRUE(limit.Allowed("b", start)) << "other addresses are not held";
  EXPECT_FALSE(limit.Allowed("a", start + std::chrono::seconds(9)));
  EXPECT_TRUE(limit.Allowed("a", start + std::chrono::seconds(10)));
  EXPECT_TRUE(limit.Allowed("a", start + std::chrono::hours(1)));
  // An hour at that rate would earn 360 guesses, yet ten misses must use up the allowance.
  for (int i = 0; i < 10; ++i) limit.Missed("a", start + std::chrono::hours(1));
  EXPECT_FALSE(limit.Allowed("a", start + std::chrono::hours(1))) << "the burst is at most ten";
}

}  // namespace
