// The terminal client (imperial-helm --join) in a pseudo-terminal of its
// own, seated at an online game beside Beast clients: it draws the server's
// frames, its keys count at its own prompts, and it comes back by itself
// after the server is killed and started again.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/game_in_terminal.hpp"
#include "server/players.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace server_testing;

std::string Screen(const testing_support::GameInTerminal& terminal) {
  std::string rows;
  for (int row = 1; row <= 25; ++row) rows += terminal.screen().Row(row) + "\n";
  return rows;
}

// Plays the others' prompts until the terminal shows the text.
bool UntilTerminalShows(OnlineTable& table, testing_support::GameInTerminal& terminal,
                        std::string_view text, std::chrono::seconds limit = 60s) {
  table.PlayUntil([&] { return terminal.WaitForScreen(text, 1ms); }, limit);
  return terminal.screen().Shows(text);
}

TEST(TerminalClientTest, TakesItsSeatPlaysItsTurnAndComesBackAfterAKilledServer) {
  if (!testing_support::HavePseudoTerminals()) GTEST_SKIP() << "no pseudo-terminals here";
  persistence_testing::TemporaryDirectory folder;
  const std::string data = folder.path().string() + "/data";
  auto server = std::make_unique<ServerProcess>(data, 5);
  const uint16_t port = server->port();
  OnlineTable table;
  ASSERT_TRUE(table.Start(port, 2, 1, false));
  // H2 at a Beast client; H1 at the terminal.
  Player second;
  second.token = table.seatTokens[1];
  ASSERT_TRUE(Connect(second, port));
  table.players.push_back(std::move(second));
  const std::string link = "http://127.0.0.1:" + std::to_string(port) + "/#" + table.seatTokens[0];
  testing_support::GameSetup setup;
  setup.arguments = {"--join", link};
  setup.directory = folder.path().string();
  testing_support::GameInTerminal terminal(setup);

  ASSERT_TRUE(UntilTerminalShows(table, terminal, "Report for H1"));
  table.PlayUntil([&] { return IsWaitingScreen(*table.players[1].frame); }, 10s);
  EXPECT_TRUE(IsWaitingScreen(*table.players[1].frame)) << "H2 waits while H1 plays";
  ASSERT_TRUE(terminal.WaitForScreen("Press <Enter>", 10s));
  terminal.Type("\r");
  ASSERT_TRUE(terminal.WaitForScreen("(Page 2)", 10s)) << Screen(terminal);
  terminal.Type("\r");
  ASSERT_TRUE(terminal.WaitForScreen("Tax Rates", 10s)) << Screen(terminal);

  server->Kill();
  EXPECT_TRUE(terminal.WaitForScreen("trying again", 10s));
  server = std::make_unique<ServerProcess>(
      data, 5, std::vector<std::string>{"--port", std::to_string(port)});
  for (Player& player : table.players) ASSERT_TRUE(Connect(player, port));
  terminal.Settle(1s);
  EXPECT_FALSE(terminal.screen().Shows("trying again")) << "the status row cleared";
  EXPECT_TRUE(terminal.screen().Shows("Tax Rates")) << "the same screen, at once";
  terminal.Type("\r");  // no change of the tax rates: the turn goes on
  terminal.Settle(1s);
  EXPECT_FALSE(terminal.screen().Shows("Tax Rates"));

  terminal.Type("\x03");  // Ctrl+C leaves; the game waits on the server
  const std::optional<int> ended = terminal.Ended(10s);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0);
  EXPECT_NE(terminal.output().find("you left the game"), std::string::npos);
}

}  // namespace
