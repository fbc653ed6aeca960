// Frames on a real (pseudo-)terminal when the game runs on without waiting:
// a replay as fast as possible, keys typed ahead. The terminal is sent a
// frame only when it can be seen, so what matters is that the screen a wait
// leaves is the whole, right one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/game_in_terminal.hpp"
#include "support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using persistence_testing::ReadFile;
using persistence_testing::TemporaryDirectory;
using persistence_testing::WriteFile;
using testing_support::GameInTerminal;
using testing_support::GameSetup;

fs::path Replays() {
  const char* source = std::getenv("IH_SOURCE_DIR");
  return fs::path(source ? source : ".") / "tests" / "replays";
}

// The recording up to a few keys into the given year.
std::string CutInYear(const std::string& recording, int year) {
  const std::string closed = "\nyear " + std::to_string(year - 1) + " ";
  size_t at = recording.find(closed);
  if (at == std::string::npos) return {};
  for (int line = 0; line < 4; ++line) at = recording.find('\n', at + 1);
  return recording.substr(0, at + 1);
}

class TerminalFrames : public testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::HavePseudoTerminals()) GTEST_SKIP() << "no pseudo-terminals here";
  }
  GameSetup Replay(const std::string& recording, const char* speed) {
    WriteFile(directory_.path() / "game.rec", recording);
    GameSetup setup;
    setup.directory = directory_.path();
    setup.arguments = {"--replay", "game.rec", "--speed", speed};
    return setup;
  }
  TemporaryDirectory directory_;
};

// 150 years of nine countries as fast as possible, then the player's turn:
// the frames skipped on the way leave nothing behind, and the frame the
// game waits at is on the screen whole.
TEST_F(TerminalFrames, AFastReplayEndsOnTheWholeScreenOfTheWaitItHandsOver) {
  const std::string recording =
      CutInYear(ReadFile(Replays() / "nine_computers_200_years.rec"), 150);
  ASSERT_FALSE(recording.empty());
  GameInTerminal game(Replay(recording, "0"));
  ASSERT_TRUE(game.WaitForScreen("End of the recording: you play on from here."));
  game.Settle();
  EXPECT_TRUE(game.screen().Shows("Year 150")) << game.screen().Row(2);
  game.Type("\r");
  game.Settle();
  EXPECT_FALSE(game.screen().Shows("End of the recording")) << "the player's key took the game on";
}

// Keys typed ahead of the game are taken without a frame between them; the
// screen at the wait after the last is the one a key at a time leaves.
TEST_F(TerminalFrames, KeysTypedAheadLeaveTheScreenOfTheirLastWait) {
  GameSetup setup;
  setup.directory = directory_.path();
  setup.arguments = {"--seed", "7"};
  GameInTerminal ahead(setup);
  ASSERT_TRUE(ahead.WaitForScreen("Proudly Presents"));
  ahead.Type("\rn\rn\r0\r3\r\r\r\r\r\r\r");
  ASSERT_TRUE(ahead.WaitForScreen("ARMY STATISTICS"));
  ahead.Settle();

  GameInTerminal stepwise(setup);
  ASSERT_TRUE(stepwise.WaitForScreen("Proudly Presents"));
  for (const char key : std::string("\rn\rn\r0\r3\r\r\r\r\r\r\r")) {
    stepwise.Type(std::string(1, key));
    stepwise.Settle(60ms);
  }
  ASSERT_TRUE(stepwise.WaitForScreen("ARMY STATISTICS"));
  stepwise.Settle();
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(ahead.screen().Row(row), stepwise.screen().Row(row)) << "row " << row;
}

}  // namespace
