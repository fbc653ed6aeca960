// Two servers, each with a store of its own, behind HAProxy with the
// repository's deploy/haproxy.cfg: games started through the proxy land on
// either server, and every client of a game, reconnecting too, reaches the
// server that holds it, by the game's key in its address. Skipped where
// haproxy is not installed (scripts/proxy-test.sh installs it and runs this).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "server/game_client.hpp"
#include "server/players.hpp"
#include "server/web_requests.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace server_testing;

constexpr const char* kHaproxy = "/usr/sbin/haproxy";

uint16_t FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

class Proxy {
 public:
  Proxy(uint16_t port, uint16_t first, uint16_t second) {
    const std::string config = IH_HAPROXY_CONFIG;
    const auto at = [](uint16_t p) { return "127.0.0.1:" + std::to_string(p); };
    const std::string proxy = at(port), one = at(first), two = at(second);
    pid_ = fork();
    if (pid_ == 0) {
      setenv("IH_PROXY_ADDRESS", proxy.c_str(), 1);
      setenv("IH_SERVER_1", one.c_str(), 1);
      setenv("IH_SERVER_2", two.c_str(), 1);
      execl(kHaproxy, kHaproxy, "-db", "-q", "-f", config.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Proxy() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Proxy(const Proxy&) = delete;
  Proxy& operator=(const Proxy&) = delete;

 private:
  pid_t pid_ = -1;
};

TEST(ProxyTest, EveryClientOfAGameReachesTheServerThatHoldsIt) {
  if (!std::filesystem::exists(kHaproxy)) GTEST_SKIP() << "haproxy is not installed";
  persistence_testing::TemporaryDirectory folder;
  const std::string dir = folder.path().string();
  ServerProcess one(dir + "/s1", 7, {"--route", "s1"});
  ServerProcess two(dir + "/s2", 8, {"--route", "s2"});
  const uint16_t port = FreePort();
  Proxy proxy(port, one.port(), two.port());
  // Both servers ready, as the proxy's checks see them.
  int ready = 0;
  for (int i = 0; i < 100 && ready < 4; ++i) {
    std::this_thread::sleep_for(50ms);
    ready = HttpGet(port, "/readyz").status == 200 ? ready + 1 : 0;
  }
  ASSERT_GE(ready, 4) << "the proxy passes requests on";

  std::vector<OnlineTable> tables(2);
  for (OnlineTable& table : tables) ASSERT_TRUE(table.Start(port, 2, 1));
  ASSERT_FALSE(tables[0].gameKey.empty());
  ASSERT_FALSE(tables[1].gameKey.empty());
  EXPECT_NE(tables[0].gameKey.substr(0, 3), tables[1].gameKey.substr(0, 3))
      << "new games go to both servers: " << tables[0].gameKey << " " << tables[1].gameKey;

  // Without the game's key half the connections would reach the other
  // server, which has never heard of the link (a spectator's: it takes
  // over no one's seat).
  int refused = 0;
  for (int i = 0; i < 2; ++i) {
    GameClient unrouted(port);
    unrouted.Send("join " + tables[1].spectatorToken);
    refused += unrouted.WaitFor("closed this link opens no seat", 5s) ? 1 : 0;
  }
  EXPECT_EQ(refused, 1);

  const auto until = std::chrono::steady_clock::now() + 120s;
  bool reconnected = false;
  while (!(tables[0].YearsClosed(1) && tables[1].YearsClosed(1)) &&
         std::chrono::steady_clock::now() < until) {
    for (OnlineTable& table : tables) table.Round();
    if (!reconnected && tables[1].players[2].nextNumber > 2) {
      // A seat's line drops and comes back through the proxy, five times.
      for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Connect(tables[1].players[2], port));
        const auto welcomed = std::chrono::steady_clock::now() + 300ms;
        while (std::chrono::steady_clock::now() < welcomed) tables[1].Round();
      }
      reconnected = true;
    }
  }
  EXPECT_TRUE(reconnected);
  for (const OnlineTable& table : tables) {
    EXPECT_TRUE(table.YearsClosed(1)) << table.gameKey << " played its first year";
    for (const Player& player : table.players)
      for (const std::string& refusal : player.refusals)
        EXPECT_EQ(refusal.rfind("closed", 0), std::string::npos) << table.gameKey << refusal;
  }
}

}  // namespace
