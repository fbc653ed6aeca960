// The planner level: candidate plans for the turn, each played out for a few
// years on the game's own rules from a headless copy of the game, over many
// futures drawn from the planner's own generator. It never reads the game's
// generator, so the game's draws cannot tell it the future.
#pragma once

#include <cstdint>
#include <vector>

#include "model/state.hpp"

namespace ai {

// How much the planner thinks in a turn: a number of play-outs fixed by the
// budget in milliseconds (never by the clock, so that a seed gives one game).
struct PlannerBudget {
  int futures = 0;  // play-outs of every candidate
  int years = 0;    // full years played after the current one
};
PlannerBudget BudgetFor(const game::Game& game);

// The plans the planner weighs for the current country.
std::vector<game::PolicyParameters> CandidatePlans(const game::Game& game);

// How well the country stands at the end of a play-out: 1 for the winner, 0
// out of the game, else its share of the land (four fifths: land is what
// wins) and of the armed strength (one fifth).
double Standing(const game::Game& game, int row);

// Replaces in a copy of the game what the country `own` cannot see: the other
// countries' money, food reserves, rates, this year's secret orders (their
// armies as the year's statistics showed them), their food offers, and the
// order of the rest of the year's turns (drawn from the copy's generator).
void HideWhatItCannotSee(game::Game& copy, int own);

// The plan for the current country's turn; the game is not changed.
game::PolicyParameters ChoosePlan(const game::Game& game);

// The checked-in table of the tuned level (tuned_parameters.cpp).
const game::PolicyParameters& TunedParameters();

}  // namespace ai
