// The game in a real (pseudo-)terminal as a shell's job: Ctrl+Z suspends it
// with the terminal given back and the screen comes back when it is
// continued; and a game that is won ends without a further prompt, its
// final standings left on the normal screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <string>

#include "platform/terminal_checks.hpp"
#include "platform/won_game.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::ExpectEndedBySignal;
using testing_support::ExpectTerminalGivenBack;
using testing_support::GameInTerminal;
using testing_support::GameSetup;
using testing_support::InTerminal;
using testing_support::Scratch;

constexpr const char* kTitle = "Proudly Presents";
constexpr const char* kEnterScreen = "\x1b[?1049h";
constexpr const char* kLeaveScreen = "\x1b[?1049l";

class TerminalJob : public InTerminal<testing::Test> {};
class TerminalGameEnd : public InTerminal<testing::Test> {};

TEST_F(TerminalJob, CtrlZStopsTheGameAndGivesTheTerminalBackUntilItIsContinued) {
  Scratch scratch;
  GameSetup setup = scratch.Setup();
  setup.asAJob = true;
  GameInTerminal game(setup);
  ASSERT_TRUE(game.WaitForScreen(kTitle));
  game.Settle();
  game.Type("\x1a");
  ASSERT_TRUE(game.WaitUntilStopped()) << "Ctrl+Z did not stop the game";
  game.Settle();
  ExpectTerminalGivenBack(game);
  const std::size_t stoppedAt = game.output().size();

  game.Type("\r");  // the shell's fg
  game.Settle();
  const std::string resumed = game.output().substr(stoppedAt);
  EXPECT_NE(resumed.find(kEnterScreen), std::string::npos) << "the screen did not come back";
  EXPECT_NE(resumed.find(kTitle), std::string::npos) << "the screen was not drawn again";
  EXPECT_EQ(game.modesNow().c_lflag & ICANON, 0u) << "the game's key mode did not come back";
  // Neither the Ctrl+Z nor the shell's Enter reached the title's prompt.
  EXPECT_FALSE(game.screen().Shows("recall a SAVED Game"));
  game.Type("\r");
  EXPECT_TRUE(game.WaitForScreen("recall a SAVED Game"));
  game.Signal(SIGTERM);
  ExpectEndedBySignal(game.Ended(), SIGTERM);
}

// Started where no shell could continue it (its process group has no
// parent in the session), a stop does not take: the game goes on.
TEST_F(TerminalJob, WithoutAShellToContinueItCtrlZLeavesTheGameRunning) {
  Scratch scratch;
  GameInTerminal game(scratch.Setup());
  ASSERT_TRUE(game.WaitForScreen(kTitle));
  game.Type("\x1a");
  game.Settle();
  game.Type("\r");
  EXPECT_TRUE(game.WaitForScreen("recall a SAVED Game"));
  game.Signal(SIGTERM);
  ExpectEndedBySignal(game.Ended(), SIGTERM);
}

// A won game, recorded on the scripted platform, replayed in the terminal as
// fast as possible.
TEST_F(TerminalGameEnd, AWonGameEndsWithoutAPromptAndLeavesItsStandingsOnTheNormalScreen) {
  Scratch scratch;
  const std::string recording = (scratch.path() / "won.rec").string();
  ASSERT_TRUE(testing_support::RecordAWonGame(recording));
  GameSetup setup = scratch.Setup();
  setup.arguments = {"--replay", recording, "--speed", "0"};
  GameInTerminal game(setup);
  const std::optional<int> status = game.Ended(30s);
  ASSERT_TRUE(status.has_value()) << "the game waited at its end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  ExpectTerminalGivenBack(game);
  const std::string& output = game.output();
  const std::size_t left = output.rfind(kLeaveScreen);
  ASSERT_NE(left, std::string::npos);
  const std::string gameScreen = output.substr(0, left);
  EXPECT_TRUE(gameScreen.find("Winner") != std::string::npos ||
              gameScreen.find("WINNER") != std::string::npos);
  const std::string after = output.substr(left);
  const std::size_t closing = after.find("The game ended in year 12: ");
  ASSERT_NE(closing, std::string::npos) << after;
  EXPECT_NE(after.find(" is the winner.\r\n\r\n", closing), std::string::npos) << after;
  EXPECT_NE(after.find("Left the game\r\n"), std::string::npos) << after;
  EXPECT_NE(after.find(" 1. "), std::string::npos) << after;
  EXPECT_NE(after.find(" 2. "), std::string::npos) << after;
  EXPECT_NE(after.find("  in year 12\r\n"), std::string::npos) << after;
}

}  // namespace
