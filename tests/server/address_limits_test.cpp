// What one address may take: connections at once (given back when they
// end) and new games an hour (a burst, then the hour's pace), each address
// on its own; and the refusals a real server gives for both.
#include "server/address_limits.hpp"

#include <gtest/gtest.h>

#include "server/game_client.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace std::chrono_literals;
using server::AddressLimits;

TEST(AddressLimitsTest, ConnectionsAtOnceAreCappedPerAddressAndGivenBack) {
  const auto limits = std::make_shared<AddressLimits>(server::AddressRules{2, 5});
  auto first = limits->Enter("192.0.2.1");
  auto second = limits->Enter("192.0.2.1");
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(limits->Enter("192.0.2.1"));
  EXPECT_TRUE(limits->Enter("2001:db8::1")) << "another address has its own places";
  first.reset();
  EXPECT_TRUE(limits->Enter("192.0.2.1")) << "a closed connection gives its place back";
}

TEST(AddressLimitsTest, NewGamesComeInABurstThenAtTheHoursPace) {
  const auto limits = std::make_shared<AddressLimits>(server::AddressRules{2, 4});
  const auto start = AddressLimits::Clock::now();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(limits->TakeNewGame("192.0.2.1", start)) << i;
  EXPECT_FALSE(limits->TakeNewGame("192.0.2.1", start));
  EXPECT_TRUE(limits->TakeNewGame("192.0.2.2", start)) << "another address";
  EXPECT_FALSE(limits->TakeNewGame("192.0.2.1", start + 14min)) << "a quarter hour earns one";
  EXPECT_TRUE(limits->TakeNewGame("192.0.2.1", start + 15min));
  EXPECT_FALSE(limits->TakeNewGame("192.0.2.1", start + 16min));
  // Rested long, the burst is back, but no more than the burst.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(limits->TakeNewGame("192.0.2.1", start + 48h)) << i;
  EXPECT_FALSE(limits->TakeNewGame("192.0.2.1", start + 48h));
}

TEST(AddressLimitsTest, TheServerRefusesBeyondThemWithAClearMessage) {
  persistence_testing::TemporaryDirectory folder;
  server_testing::ServerProcess server(
      folder.path().string() + "/data", 1,
      {"--connections-per-address", "2", "--new-games-per-hour", "1"});
  auto first = std::make_unique<server_testing::GameClient>(server.port());
  server_testing::GameClient second(server.port());
  first->Send("new");
  EXPECT_TRUE(first->WaitFor("host ", 5s));
  {
    server_testing::GameClient third(server.port());
    EXPECT_EQ(third.WaitFor("closed ", 5s),
              "closed too many connections from your address: at most 2 at once");
  }
  second.Send("new");
  EXPECT_EQ(second.WaitFor("closed ", 5s),
            "closed too many new games from your address: at most 1 an hour; try again later");
  first.reset();
  // The places of both are free again (the server sees them close).
  for (int tries = 0; tries < 50; ++tries) {
    server_testing::GameClient again(server.port());
    again.Send("join 0123456789abcdef0123456789abcdef");
    const auto closed = again.WaitFor("closed ", 5s);
    if (closed == "closed this link opens no seat of a game here") break;
    ASSERT_LT(tries, 49) << closed.value_or("");
    std::this_thread::sleep_for(20ms);
  }
}

}  // namespace
