// Whole games from the title screen, with fixed seeds, checking after every
// year what must always hold: no NaN or infinity in the table, eliminations
// never undone, land and army units never negative.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/run.hpp"
#include "flow/cycle.hpp"
#include "military/military.hpp"
#include "support/auto_player.hpp"

namespace {

using enum game::CountryField;

struct GameCase {
  int humans;
  int computers;
  uint32_t seed;
};

std::string Describe(const GameCase& c) {
  return std::to_string(c.humans) + " human, " + std::to_string(c.computers) + " computer, seed " +
         std::to_string(c.seed);
}

struct Outcome {
  int years = 0;
  bool ended = false;
};

void CheckInvariants(const game::Game& g, const std::array<double, game::kRows>& before,
                     const std::string& where) {
  const int n = game::CountryCountOf(g);
  for (int row = 0; row <= n; ++row) {
    for (int col = 0; col <= game::kFieldCount; ++col) {
      const double v = g.table.cells[static_cast<size_t>(row)][static_cast<size_t>(col)];
      ASSERT_TRUE(std::isfinite(v)) << where << ": row " << row << " column " << col;
    }
    if (row == 0) continue;
    const double e = g.table(row, Eliminated);
    const double was = before[static_cast<size_t>(row)];
    ASSERT_TRUE(e == was || ((was == 0 || was == 2) && (e == 1 || e == 2)))
        << where << ": country " << row << " Eliminated went from " << was << " to " << e;
    ASSERT_FALSE(was == 1 && e != 1) << where << ": country " << row << " came back";
    ASSERT_GE(g.table(row, Land), 0) << where << ": country " << row;
    ASSERT_GE(g.table(row, ArmyUnits), 0) << where << ": country " << row;
  }
  for (int row = 0; row <= n; ++row) {
    ASSERT_GE(g.ArmyThisYear[static_cast<size_t>(row)][1], 0) << where << ": free units of " << row;
  }
}

constexpr long long kKeyLimit = 400000;

Outcome PlayWholeGame(const GameCase& c, int maxYears) {
  platform::ScriptedPlatform platform;
  testing_support::ScriptNewGame(platform, c.humans, c.computers);
  testing_support::AutoPlayer player;
  // A game that asks for far more keys than 200 years need is stuck at a prompt.
  platform.autoResponder = [&player](const platform::Frame& f) -> std::optional<platform::Key> {
    if (player.keys >= kKeyLimit) return std::nullopt;
    return player(f);
  };
  game::Game g(platform);
  g.random.Seed(c.seed);
  g.con.interruptHandler = game::RebootTrapMessage;
  Outcome outcome;
  try {
    game::RunStartup(g);
    for (outcome.years = 0; outcome.years < maxYears; ++outcome.years) {
      std::array<double, game::kRows> before{};
      for (int row = 1; row <= game::CountryCountOf(g); ++row)
        before[static_cast<size_t>(row)] = g.table(row, Eliminated);
      game::OpenYear(g);
      game::PlayTurns(g);
      game::CloseYear(g);
      CheckInvariants(g, before, Describe(c) + ", year " + std::to_string(g.state.Year));
      if (::testing::Test::HasFatalFailure()) break;
    }
  } catch (const game::ProgramEnd&) {
    outcome.ended = true;
  } catch (const platform::InputClosed&) {
    ADD_FAILURE() << Describe(c) << ": stuck at a prompt after " << player.keys << " keys, year "
                  << g.state.Year;
  }
  if (::testing::Test::HasFailure()) {
    std::cerr << "Last screen:\n";
    for (int row = 1; row <= platform::kRows; ++row)
      std::cerr << platform::FrameRow(platform.presented(), row) << "\n";
  }
  return outcome;
}

class WholeGames : public ::testing::TestWithParam<GameCase> {};

std::string CaseName(const ::testing::TestParamInfo<GameCase>& info) {
  return std::to_string(info.param.humans) + "h" + std::to_string(info.param.computers) + "c_seed" +
         std::to_string(info.param.seed);
}

TEST_P(WholeGames, PlayToAWinnerOr200YearsWithTheInvariantsHolding) {
  const GameCase c = GetParam();
  const Outcome outcome = PlayWholeGame(c, 200);
  EXPECT_TRUE(outcome.ended || outcome.years == 200) << Describe(c);
}

INSTANTIATE_TEST_SUITE_P(AllComputer, WholeGames,
                         ::testing::Values(GameCase{0, 2, 1}, GameCase{0, 3, 2}, GameCase{0, 4, 3},
                                           GameCase{0, 5, 4}, GameCase{0, 6, 5}, GameCase{0, 7, 6},
                                           GameCase{0, 8, 7}, GameCase{0, 9, 8},
                                           GameCase{0, 9, 9}));

INSTANTIATE_TEST_SUITE_P(WithHumans, WholeGames,
                         ::testing::Values(GameCase{2, 1, 11}, GameCase{1, 3, 12},
                                           GameCase{9, 0, 13}),
                         CaseName);

TEST(WholeGame, RunsFromTheProgramLoopToTheEnd) {
  platform::ScriptedPlatform platform;
  testing_support::ScriptNewGame(platform, 0, 2);
  testing_support::AutoPlayer player;
  // The auto player stops after a while; until then the game runs as a player
  // would meet it, from the title screen through the years.
  platform.autoResponder = [&player](const platform::Frame& f) -> std::optional<platform::Key> {
    if (player.keys >= 20000) return std::nullopt;
    return player(f);
  };
  app::Options options;
  options.seed = 3;
  int status = -1;
  bool inputEnded = false;
  try {
    status = app::RunGame(platform, options);
  } catch (const platform::InputClosed&) {
    inputEnded = true;
  }
  EXPECT_TRUE(status == 0 || inputEnded);
  EXPECT_GT(player.keys, 100);
}

}  // namespace
