// The end of a won or lost game through the program's own loop: the closing
// message is the last thing shown and no key is asked for after it; with
// --end-chart a key there brings the land chart, and a recording says so,
// so that its replay shows the chart too. Either way the final standings
// are left for the program to print.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/run.hpp"
#include "app/session.hpp"
#include "history/standings.hpp"
#include "persistence/persistence.hpp"
#include "recording/recording_file.hpp"
#include "support/scripted_games.hpp"
#include "support/temporary_directory.hpp"

namespace {

using persistence_testing::ReadFile;
using persistence_testing::TemporaryDirectory;
using platform::Frame;

bool ShowsTheWinner(const Frame& frame) {
  for (int row = 1; row <= platform::kRows; ++row) {
    const std::string text = platform::FrameRow(frame, row);
    if (text.find("Is The Winner !!!") != std::string::npos ||
        text.find("is the WINNER !!!") != std::string::npos)
      return true;
  }
  return false;
}

bool IsTheLandChart(const Frame& frame) {
  return platform::FrameRow(frame, 2).find("History:  Land") != std::string::npos;
}

// Three computer countries to the winner (year 26), with what the player
// was asked for once the winner was on the screen.
struct EndedGame {
  explicit EndedGame(app::Options options) {
    game.platform.onPresent = [this](const Frame& frame) {
      winnerShown = winnerShown || ShowsTheWinner(frame);
      chartShown = chartShown || (winnerShown && IsTheLandChart(frame));
      last = frame;
    };
    auto autoPlayer = game.platform.autoResponder;
    game.platform.autoResponder = [this, autoPlayer](const Frame& frame) {
      if (winnerShown) ++keysAfterTheWinner;
      return autoPlayer(frame);
    };
    session = std::make_unique<app::Session>();
    EXPECT_EQ(app::OpenSession(options, *session), "");
    session->clock = [this] { return game.platform.now; };
    run = game.PlayProgram(options, *session);
  }
  testing_support::ScriptedGame game{{.computers = 3, .seed = 1}};
  std::unique_ptr<app::Session> session;
  testing_support::ProgramRun run;
  bool winnerShown = false;
  bool chartShown = false;
  int keysAfterTheWinner = 0;
  Frame last;
};

TEST(GameEnd, TheWinnersLineIsTheLastOutputAndTheStandingsFollowTheGame) {
  TemporaryDirectory directory;
  const EndedGame ended{app::Options{}};
  EXPECT_EQ(ended.run.status, 0);
  EXPECT_FALSE(ended.run.inputClosed);
  EXPECT_TRUE(ended.winnerShown);
  EXPECT_EQ(ended.keysAfterTheWinner, 0);
  EXPECT_FALSE(ended.chartShown);
  EXPECT_TRUE(ShowsTheWinner(ended.last));
  ASSERT_TRUE(ended.session->endedGame);
  const std::string standings = history::FinalStandings(*ended.session->endedGame);
  EXPECT_EQ(standings.rfind("The game ended in year 26: ", 0), 0u) << standings;
  EXPECT_NE(standings.find(" is the winner.\n"), std::string::npos) << standings;
  EXPECT_NE(standings.find("Left the game\n"), std::string::npos) << standings;
}

TEST(GameEnd, TheEndChartFollowsAKeyAndItsRecordingReplaysWithIt) {
  TemporaryDirectory directory;
  app::Options options;
  options.endChart = true;
  options.record = "game.rec";
  {
    const EndedGame ended{options};
    EXPECT_EQ(ended.run.status, 0);
    EXPECT_TRUE(ended.chartShown);
    EXPECT_GE(ended.keysAfterTheWinner, 2);  // the winner's line, then the chart's Back
    EXPECT_TRUE(ended.session->endedGame);
  }
  const platform::RecordingRead read = platform::ReadRecording(ReadFile("game.rec"));
  ASSERT_TRUE(read.recording) << read.error;
  bool named = false;
  for (const auto& [name, value] : read.recording->header.options)
    named = named || name == "end-chart";
  EXPECT_TRUE(named);

  // Replayed without the option: the header brings the chart back.
  app::Options replay;
  replay.replay = "game.rec";
  replay.speed = 0;
  app::Session session;
  ASSERT_EQ(app::OpenSession(replay, session), "");
  platform::ScriptedPlatform viewer;
  bool chart = false;
  viewer.onPresent = [&chart](const Frame& frame) { chart = chart || IsTheLandChart(frame); };
  EXPECT_EQ(app::RunGame(viewer, replay, session), 0);
  EXPECT_EQ(session.message, "");
  EXPECT_TRUE(chart);
}

// A recording from before the chart became an option (its header does not
// name it) took keys after the winner: replayed without --end-chart it is
// told what it needs.
// The recordings in the first format come from builds that always showed the
// land chart after the end, and replay with it.
TEST(GameEnd, ARecordingOfTheFirstFormatReplaysWithTheChartAfterItsEnd) {
  TemporaryDirectory directory;
  const char* source = std::getenv("IH_SOURCE_DIR");
  app::Options options;
  options.replay =
      std::string(source ? source : ".") + "/tests/replays/computers_to_the_winner.rec";
  options.speed = 0;
  app::Session session;
  ASSERT_EQ(app::OpenSession(options, session), "");
  platform::ScriptedPlatform viewer;
  EXPECT_EQ(app::RunGame(viewer, options, session), 0) << session.message;
  EXPECT_EQ(session.message.find("differs"), std::string::npos) << session.message;
}

}  // namespace
