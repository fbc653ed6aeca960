// Games with tuned and planner countries are games like any other: the same
// seed, options and keys give the same game, a recording holds the levels and
// replays to its end, a saved game keeps them; a game of classic countries is
// the game it always was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/planner.hpp"
#include "app/run.hpp"
#include "app/session.hpp"
#include "persistence/persistence.hpp"
#include "recording/recording_file.hpp"
#include "support/restored_game.hpp"
#include "support/scripted_games.hpp"
#include "support/temporary_directory.hpp"

namespace {

using game::OpponentLevel;
using persistence_testing::ReadFile;
using persistence_testing::TemporaryDirectory;
using testing_support::ScriptedGame;

const std::vector<OpponentLevel> kMix = {OpponentLevel::kTuned, OpponentLevel::kPlanner,
                                         OpponentLevel::kClassic};

struct Outcome {
  game::CountryTable table;
  long long draws = 0;
  int years = 0;
  bool operator==(const Outcome& o) const {
    return table.cells == o.table.cells && draws == o.draws && years == o.years;
  }
};

// One human (the auto player) and three computers at the given levels.
Outcome Play(const std::vector<OpponentLevel>& levels, uint32_t seed, int years,
             const game::PolicyParameters* tuned = nullptr) {
  ScriptedGame scripted({1, 3, seed});
  scripted.game.opponents.requested = levels;
  scripted.game.opponents.thinkMs = 2;
  scripted.game.opponents.seed = seed;
  scripted.game.opponents.tuned = tuned;
  const testing_support::GameRun run = scripted.Play(years);
  EXPECT_FALSE(run.inputClosed);
  return {scripted.game.table, scripted.game.random.draws, run.years};
}

TEST(OpponentGames, TheSameSeedAndKeysGiveTheSameGame) {
  for (const uint32_t seed : {4u, 9u}) {
    const Outcome first = Play(kMix, seed, 6);
    EXPECT_EQ(Play(kMix, seed, 6), first) << "seed " << seed;
    EXPECT_FALSE(Play({}, seed, 6) == first) << "seed " << seed;
  }
}

// Every level makes its draws where the game's own rules make them: with
// the classic constants, a tuned country plays the classic game.
TEST(OpponentGames, ClassicConstantsGiveTheClassicGameAtEveryLevel) {
  const game::PolicyParameters classic;
  for (const uint32_t seed : {2u, 13u}) {
    const Outcome plain = Play({}, seed, 8);
    EXPECT_EQ(Play({OpponentLevel::kClassic}, seed, 8), plain);
    EXPECT_EQ(Play({OpponentLevel::kTuned}, seed, 8, &classic), plain);
  }
}

class RecordedOpponents : public ::testing::Test {
 protected:
  // Two years, a save in the third, the end in the fourth.
  std::string Record(std::vector<platform::Frame>* frames = nullptr) {
    ScriptedGame played({1, 3, 17});
    played.atMenu = {{3, "s\r\r"}, {4, "ey\r"}};
    if (frames != nullptr)
      played.platform.onPresent = [frames](const platform::Frame& f) { frames->push_back(f); };
    app::Options options;
    options.record = "game.rec";
    options.opponents = kMix;
    options.thinkMs = 2;
    app::Session session;
    EXPECT_EQ(app::OpenSession(options, session), "");
    const testing_support::ProgramRun run = played.PlayProgram(options, session);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(session.message, "");
    return ReadFile("game.rec");
  }
  TemporaryDirectory directory;
};

TEST_F(RecordedOpponents, TheRecordingHoldsTheLevelsAndReplaysToItsEnd) {
  std::vector<platform::Frame> frames;
  const std::string text = Record(&frames);
  const platform::RecordingRead read = platform::ReadRecording(text);
  ASSERT_TRUE(read.recording) << read.error;
  const auto& options = read.recording->header.options;
  EXPECT_NE(std::find(options.begin(), options.end(),
                      std::pair<std::string, std::string>("opponents", "tuned,planner,classic")),
            options.end());
  ASSERT_FALSE(frames.empty());
  EXPECT_NE(platform::FrameRow(frames.front(), 25).find(" Opponents: tuned,planner,classic "),
            std::string::npos);

  platform::ScriptedPlatform viewer;
  app::Options replay;
  replay.replay = "game.rec";
  replay.speed = 0;
  app::Session session;
  ASSERT_EQ(app::OpenSession(replay, session), "");
  session.clock = [&viewer] { return viewer.now; };
  EXPECT_EQ(app::RunGame(viewer, replay, session), 0);
  EXPECT_EQ(session.message, "");
}

// The saved game holds the levels in its reserved settings: a game restored
// from it plays on at them, the same way every time.
TEST_F(RecordedOpponents, ASavedGameKeepsTheLevels) {
  Record();
  const std::string saved = ReadFile(persistence::kSavedGameFile);
  ASSERT_FALSE(saved.empty());
  std::vector<Outcome> restored;
  for (int run = 0; run < 2; ++run) {
    ScriptedGame again({.humans = 0, .computers = 0, .seed = 23, .restore = true});
    again.game.opponents.seed = 23;
    EXPECT_FALSE(again.Play(3).inputClosed);
    const game::Opponents& o = again.game.opponents;
    EXPECT_EQ(o.level[2], OpponentLevel::kTuned);
    EXPECT_EQ(o.level[3], OpponentLevel::kPlanner);
    EXPECT_EQ(o.level[4], OpponentLevel::kClassic);
    EXPECT_EQ(o.thinkMs, 2);
    restored.push_back({again.game.table, again.game.random.draws, again.game.state.Year});
  }
  EXPECT_EQ(restored[0], restored[1]);
}

// What the tuned and planner countries do stays within what a saved game
// can hold: every year of their games saves and restores.
class SaveEveryYear : public game::YearObserver {
 public:
  void YearClosed(const game::Game& g, const game::YearEvents&) override {
    testing_support::LoadTarget target;
    ++saves;
    if (!persistence::ReadSavedGame(persistence::SavedGameText(g), target.game))
      ADD_FAILURE() << "the save of year " << g.state.Year << " is refused";
  }
  int saves = 0;
};

TEST(OpponentGames, EveryYearOfTheirGamesSavesAndRestores) {
  for (const uint32_t seed : {1u, 2u, 3u}) {
    for (const int countries : {2, 9}) {
      ScriptedGame scripted({0, countries, seed}, 2000000);
      scripted.game.opponents.requested = {OpponentLevel::kTuned, OpponentLevel::kPlanner,
                                           OpponentLevel::kClassic};
      scripted.game.opponents.thinkMs = 1;
      scripted.game.opponents.seed = seed;
      SaveEveryYear saver;
      scripted.game.observers.push_back(&saver);
      EXPECT_FALSE(scripted.Play(200).inputClosed);
      EXPECT_GT(saver.saves, 0);
    }
  }
}

}  // namespace
