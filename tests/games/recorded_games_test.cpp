// Recorded games in tests/replays, replayed one after another in one
// directory (the second restores the game the first saved): any change that
// alters the game stops a replay at the first year that closes differently,
// and the failure names that year. After an intended change of the game,
// record them again with
//   IH_UPDATE_REPLAYS=1 build/test_games --gtest_filter='*Recorded*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/run.hpp"
#include "app/session.hpp"
#include "support/scripted_games.hpp"
#include "support/temporary_directory.hpp"

namespace {

using persistence_testing::TemporaryDirectory;

struct RecordedCase {
  const char* file;
  testing_support::GameSetup setup;
  std::map<int, std::string> atMenu;  // keys typed at the end-of-year menus
  bool printerReady;
  // Played with --end-chart: a key at the winner's line, then the land chart.
  bool endChart = false;
};

// Humans and computers with a Ctrl+C, the history chart, a printed report
// and a save; the saved game restored and played with the printer off; an
// all-computer game to its winner and, with --end-chart, the land chart after
// it (recorded before the option existed, when the chart always followed the
// winner); a long game of nine computer countries, which the replay
// benchmarks and the page's test of a fast replay play back.
const RecordedCase kCases[] = {
    {"humans_and_computers.rec",
     {.humans = 2, .computers = 2, .seed = 11},
     {{2, "\x03hp\r"}, {3, "p"}, {4, "s\r\r"}, {6, "ey\r"}},
     true},
    {"restored_game.rec", {.seed = 12, .restore = true}, {{5, "p"}, {7, "ey\r"}}, false},
    {"computers_to_the_winner.rec", {.computers = 3, .seed = 1}, {{10, "h\x1b"}}, true, true},
    {"nine_computers_200_years.rec", {.computers = 9, .seed = 64}, {{200, "ey\r"}}, true},
};

std::filesystem::path ReplayPath(const char* file) {
  const char* source = std::getenv("IH_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "tests" / "replays" / file;
}

// Plays the case as a player would and records it into the source tree.
void RecordAgain(const RecordedCase& c) {
  testing_support::ScriptedGame game(c.setup);
  game.atMenu = c.atMenu;
  game.platform.printerCapture.ready = c.printerReady;
  std::filesystem::remove(c.file);
  app::Options options;
  options.record = c.file;
  options.endChart = c.endChart;
  app::Session session;
  ASSERT_EQ(app::OpenSession(options, session), "");
  session.clock = [&game] { return game.platform.now; };
  const testing_support::ProgramRun run = game.PlayProgram(options, session);
  ASSERT_EQ(run.status, 0) << c.file << " did not reach the end of its game";
  session.record.reset();
  std::filesystem::copy_file(c.file, ReplayPath(c.file),
                             std::filesystem::copy_options::overwrite_existing);
}

TEST(RecordedGames, EveryRecordingReplaysToItsEnd) {
  TemporaryDirectory directory;
  const bool update = std::getenv("IH_UPDATE_REPLAYS") != nullptr;
  for (const RecordedCase& c : kCases) {
    if (update) {
      RecordAgain(c);
      continue;
    }
    app::Options options;
    options.replay = ReplayPath(c.file).string();
    options.speed = 0;
    options.endChart = c.endChart;
    app::Session session;
    ASSERT_EQ(app::OpenSession(options, session), "") << c.file;
    platform::ScriptedPlatform viewer;
    viewer.printerCapture.ready = c.printerReady;
    int status = -1;
    try {
      status = app::RunGame(viewer, options, session);
    } catch (const platform::InputClosed&) {
      ADD_FAILURE() << c.file << ": the replayed game went on past the end of its recording";
    }
    EXPECT_EQ(session.message, "")
        << c.file << ": when the change of the game is intended, record the games again with "
        << "IH_UPDATE_REPLAYS=1 test_games --gtest_filter='*Recorded*'";
    EXPECT_EQ(status, 0) << c.file;
    // The recordings after it may begin with what it saved.
    if (HasFailure()) return;
  }
  if (update) GTEST_SKIP() << "recorded the games into " << ReplayPath("").string();
}

}  // namespace
