// The planner decides from what every player sees: the game's generator,
// reseeded or scripted just before it decides, changes none of its
// decisions, and thinking changes nothing of the game.
#include "ai/planner.hpp"

#include <gtest/gtest.h>

#include "support/scripted_games.hpp"

namespace {

using game::OpponentLevel;

// Four computer countries, the first a planner with a tiny budget, played
// for some years; then the first country stands at the start of its turn.
struct PlannerAtItsTurn {
  explicit PlannerAtItsTurn(uint32_t seed, int years) : scripted({0, 4, seed}) {
    game::Game& g = scripted.game;
    g.opponents.requested = {OpponentLevel::kPlanner, OpponentLevel::kClassic};
    g.opponents.thinkMs = 3;
    g.opponents.seed = seed;
    scripted.Play(years);
    for (int pos = 1; pos <= game::CountryCountOf(g); ++pos)
      if (g.TurnOrder[static_cast<size_t>(pos)] == 1)
        g.state.TurnPosition = static_cast<int16_t>(pos);
    g.state.CurrentCountry = 1;
    game::LoadTurnValues(g);
  }
  testing_support::ScriptedGame scripted;
};

TEST(Planner, TheGamesGeneratorChangesNoneOfItsDecisions) {
  for (const uint32_t seed : {3u, 8u, 21u}) {
    for (const int years : {1, 4}) {
      PlannerAtItsTurn at(seed, years);
      game::Game& g = at.scripted.game;
      if (g.table(1, game::CountryField::Eliminated) != game::kInTheGame) continue;
      ASSERT_GT(ai::BudgetFor(g).futures, 0);
      const game::PolicyParameters first = ai::ChoosePlan(g);
      g.random.Seed(seed * 7919 + 1);
      EXPECT_EQ(ai::ChoosePlan(g), first) << "seed " << seed << ", year " << g.state.Year;
      g.random.scripted = {1, 1, 1, 1, 1, 1, 1, 1};
      EXPECT_EQ(ai::ChoosePlan(g), first) << "seed " << seed << ", year " << g.state.Year;
    }
  }
}

// Nor do the figures no player sees: the others' money, rates, food and the
// orders they gave this year.
TEST(Planner, WhatThePlayersCannotSeeChangesNoneOfItsDecisions) {
  using enum game::CountryField;
  for (const uint32_t seed : {3u, 8u, 21u}) {
    PlannerAtItsTurn at(seed, 3);
    game::Game& g = at.scripted.game;
    if (g.table(1, Eliminated) != game::kInTheGame) continue;
    const game::PolicyParameters first = ai::ChoosePlan(g);
    for (int row = 2; row <= 4; ++row) {
      g.table(row, Treasury) *= 3;
      g.table(row, Loan) += 1e8;
      g.table(row, FoodReserve) = 0;
      g.table(row, IncomeTaxRate) = 55;
      g.table(row, FoodOfferUnits) = 900000;
      g.table(row, FoodOfferPrice) = 300;
      g.AttackMatrix[static_cast<size_t>(row)][1] += 50;
      g.ArmyThisYear[static_cast<size_t>(row)][1] -= 50;
    }
    EXPECT_EQ(ai::ChoosePlan(g), first) << "seed " << seed;
  }
}

TEST(Planner, ThinkingLeavesTheGameAsItWas) {
  PlannerAtItsTurn at(5, 3);
  game::Game& g = at.scripted.game;
  const game::CountryTable table = g.table;
  const game::TurnValues turn = g.turn;
  const long long draws = g.random.draws;
  game::Random generator = g.random;
  ai::ChoosePlan(g);
  EXPECT_EQ(g.table.cells, table.cells);
  EXPECT_EQ(g.turn.Treasury, turn.Treasury);
  EXPECT_EQ(g.random.draws, draws);
  EXPECT_EQ(g.random.NextUniform(), generator.NextUniform());
}

// The budget is a number of play-outs: none without a budget (the planner
// then plays the tuned table), more with more time.
TEST(Planner, TheBudgetGrowsWithTheTimeToThink) {
  PlannerAtItsTurn at(5, 1);
  game::Game& g = at.scripted.game;
  g.opponents.thinkMs = 0;
  EXPECT_EQ(ai::BudgetFor(g).futures, 0);
  EXPECT_EQ(ai::ChoosePlan(g), ai::TunedParameters());
  g.opponents.thinkMs = 10;
  const int small = ai::BudgetFor(g).futures;
  g.opponents.thinkMs = 1000;
  EXPECT_GT(ai::BudgetFor(g).futures, small * 50);
}

TEST(Planner, StandingIsOneForTheLastCountryAndZeroForAnEliminatedOne) {
  PlannerAtItsTurn at(5, 1);
  game::Game& g = at.scripted.game;
  const double standing = ai::Standing(g, 1);
  EXPECT_GT(standing, 0);
  EXPECT_LT(standing, 1);
  for (int row = 2; row <= 4; ++row)
    g.table(row, game::CountryField::Eliminated) = game::kOutOfTheGame;
  EXPECT_EQ(ai::Standing(g, 1), 1);
  EXPECT_EQ(ai::Standing(g, 2), 0);
}

}  // namespace
