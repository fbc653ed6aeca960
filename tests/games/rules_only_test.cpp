// A play-out of the rules alone (console::SetRulesOnly) is the same game as
// the one on the screen: all-computer games of every size, answered with
// Enter at every wait as a tournament plays them, reach the same check at
// every year's close (year, random draws, checksum of the table and state)
// and end alike, while the rules-only game shows the platform no frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/check_points.hpp"
#include "console/console.hpp"
#include "flow/cycle.hpp"
#include "support/auto_player.hpp"

namespace {

class Checks : public game::YearObserver {
 public:
  void YearClosed(const game::Game& game, const game::YearEvents&) override {
    points.push_back(app::CheckPointOf(game));
  }
  void GameEnded(game::Game& game, const game::YearEvents&) override {
    points.push_back(app::CheckPointOf(game));
  }
  std::vector<platform::CheckPoint> points;
};

struct PlayedOut {
  std::vector<platform::CheckPoint> points;
  bool ended = false;
  long long presentsAtSwitch = 0;  // when the years began
  long long presents = 0;
};

PlayedOut Play(int computers, uint32_t seed, bool rulesOnly) {
  platform::ScriptedPlatform platform;
  testing_support::ScriptNewGame(platform, 0, computers);
  long long keys = 0;
  platform.autoResponder = [&keys](const platform::Frame&) -> std::optional<platform::Key> {
    if (++keys > 200000) return std::nullopt;
    return platform::Key{platform::kEnter, 0};
  };
  game::Game game(platform);
  game.random.Seed(seed);
  Checks checks;
  game.observers.push_back(&checks);
  PlayedOut out;
  try {
    game::RunStartup(game);
    // The set-up dialogue on the screen, the years without it.
    console::SetRulesOnly(game.con, rulesOnly);
    out.presentsAtSwitch = platform.presents;
    while (game.state.Year < 120) game::PlayYear(game);
  } catch (const game::ProgramEnd&) {
    out.ended = true;
  } catch (const platform::InputClosed&) {
  }
  out.points = checks.points;
  out.presents = platform.presents;
  return out;
}

TEST(RulesOnly, PlaysTheSameGameAsTheScreenYearForYear) {
  int ended = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    const int computers = 2 + static_cast<int>(seed % 8);
    SCOPED_TRACE(std::to_string(computers) + " computers, seed " + std::to_string(seed));
    const PlayedOut shown = Play(computers, seed, false);
    const PlayedOut played = Play(computers, seed, true);
    ASSERT_GE(shown.points.size(), 2u);
    EXPECT_EQ(played.points, shown.points);
    EXPECT_EQ(played.ended, shown.ended);
    ended += shown.ended ? 1 : 0;
    // Past the set-up, the rules-only game presented nothing more.
    EXPECT_EQ(played.presents, played.presentsAtSwitch);
    EXPECT_GT(shown.presents, shown.presentsAtSwitch);
  }
  EXPECT_GT(ended, 0) << "no game reached its end: the ends were not compared";
}

// Switched back on, the screen draws again from where the rules stand.
TEST(RulesOnly, TheScreenComesBackWhenDrawingIsOnAgain) {
  platform::ScriptedPlatform platform;
  game::Game game(platform);
  console::SetRulesOnly(game.con, true);
  EXPECT_TRUE(console::RulesOnly(game.con));
  console::PrintText(game.con, "unseen", true);
  console::PrintNumber(game.con, 12345);
  console::Present(game.con);
  EXPECT_EQ(platform.presents, 0);
  console::SetRulesOnly(game.con, false);
  console::ClearScreen(game.con);
  console::PrintText(game.con, "seen");
  console::Present(game.con);
  EXPECT_EQ(platform.presents, 1);
  EXPECT_EQ(platform::FrameRow(platform.presented(), 1).substr(0, 4), "seen");
}

}  // namespace
