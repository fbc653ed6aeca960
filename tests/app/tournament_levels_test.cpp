// Tournaments with levels: each level moves one seat on in every game, and
// the table counts the wins by level only when levels are given.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/tournament.hpp"

namespace {

using game::OpponentLevel;

TEST(OpponentTournaments, LevelsMoveOneSeatOnEveryGame) {
  app::TournamentOptions options;
  options.countries = 3;
  options.levels = {OpponentLevel::kPlanner, OpponentLevel::kClassic, OpponentLevel::kClassic};
  // Rows count from 1, so element 0 is never touched and stays 0 in the expected array.
  std::array<int, 4> plannerSeats{};
  for (long long index = 0; index < 6; ++index) {
    const app::TournamentGame t = app::DrawTournamentGame(options, index);
    for (int row = 1; row <= 3; ++row)
      if (t.level[static_cast<size_t>(row)] == OpponentLevel::kPlanner)
        ++plannerSeats[static_cast<size_t>(row)];
  }
  // Six games over three seats make two full rounds, so the one planner sits twice in each row;
  // without the shift it would sit in one row six times.
  EXPECT_EQ(plannerSeats, (std::array<int, 4>{0, 2, 2, 2}));
}

TEST(OpponentTournaments, TheTableCountsWinsByLevelOnlyWhenLevelsAreGiven) {
  app::TournamentOptions options;
  options.games = 6;
  options.countries = 2;
  options.jobs = 2;
  options.seed = 5;
  // No levels have been set up to here, so this run gives the table without that section.
  const std::string classic =
      app::TournamentTable(options, app::PlayTournament(options, nullptr, nullptr).totals);
  EXPECT_EQ(classic.find("Wins by level"), std::string::npos);
  options.levels = {OpponentLevel::kPlanner, OpponentLevel::kTuned};
  options.thinkMs = 1;
  const std::string mixed =
      app::TournamentTable(options, app::PlayTournament(options, nullptr, nullptr).totals);
  EXPECT_NE(mixed.find("Wins by level"), std::string::npos);
  // The blanks are part of the match, so a changed column width fails here too, and the whole
  // table is then printed.
  EXPECT_NE(mixed.find("  planner               6"), std::string::npos) << mixed;
  EXPECT_NE(mixed.find("Planner turns:"), std::string::npos);
}

}  // namespace
