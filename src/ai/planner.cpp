#include "ai/planner.hpp"

#include <algorithm>
#include <cmath>

#include "ai/computer_phases.hpp"
#include "platform/scripted.hpp"

namespace ai {

using enum game::CountryField;
using game::OpponentLevel;

namespace {

// Country turns of play-outs the budget allows per millisecond. Set from the
// seconds of one core per planner turn that tournaments report (at --think
// 1000 in nine-country games on the development machine, busy: median 0.7 s,
// longest 1.1 s), so that a turn stays near its budget and within twice it;
// bench/planner_bench.cpp measures single turns.
constexpr long long kCountryTurnsPerMs = 200;
// The opening and close of a year (battles, summary) cost about as much as
// this many turns.
constexpr long long kYearCostInTurns = 3;
// How many standard errors a plan must lead the tuned one by to be taken.
constexpr double kLeadInErrors = 3;
// Full years after the current one that a play-out looks ahead.
constexpr int kHorizonYears = 2;
// A play-out that asks for this many keys a year is stuck.
constexpr long long kKeysPerYear = 2000;

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

int ActiveCountries(const game::Game& game) {
  int active = 0;
  for (int row = 1; row <= game::CountryCountOf(game); ++row)
    if (game.table(row, Eliminated) != game::kOutOfTheGame) ++active;
  return active;
}

// The seed of a future: the game's first seed and where the game stands as
// every player sees it, never the game's generator.
uint32_t FutureSeed(const game::Game& game, int future) {
  uint64_t x = Mix(game.opponents.seed);
  x = Mix(x ^ static_cast<uint64_t>(game.state.Year));
  x = Mix(x ^ static_cast<uint64_t>(game.state.CurrentCountry));
  x = Mix(x ^ static_cast<uint64_t>(future));
  return static_cast<uint32_t>(x >> 32);
}

// Everything of the game but its screen, its generator, its files and its observers.
void CopyGame(const game::Game& from, game::Game& to) {
  to.table = from.table;
  to.turn = from.turn;
  to.state = from.state;
  to.continuity = from.continuity;
  to.TurnOrder = from.TurnOrder;
  to.ArmyThisYear = from.ArmyThisYear;
  to.AttackMatrix = from.AttackMatrix;
  to.CountryNames = from.CountryNames;
  to.StartStrategy = from.StartStrategy;
  to.inGameAtYearStart = from.inGameAtYearStart;
  to.surrenderingAtYearEnd = from.surrenderingAtYearEnd;
  to.opponents = from.opponents;
  to.opponents.plannerSeconds = nullptr;
}

// In a play-out every country is a computer: the people at the keyboard and
// the other planners are taken to play the tuned level.
void SeatForPlayOut(game::Game& g, int row, const game::PolicyParameters& plan) {
  for (int r = 1; r < game::kRows; ++r) {
    auto& level = g.opponents.level[static_cast<size_t>(r)];
    if (level == OpponentLevel::kPlanner) level = OpponentLevel::kTuned;
    if (r > game::HumanCountOf(g)) continue;
    // A human country's Strategy column counts something else: it plays regular here.
    level = OpponentLevel::kTuned;
    g.table(r, Strategy) = 0;
  }
  g.state.HumanCount = 0;
  g.state.ComputerCount = g.state.CountryCount;
  g.opponents.playing[static_cast<size_t>(row)] = &plan;
}

double PlayOut(const game::Game& game, const game::PolicyParameters& plan, uint32_t seed,
               int years) {
  platform::ScriptedPlatform screen;
  long long keys = 0;
  const long long keyLimit = kKeysPerYear * (years + 1);
  screen.autoResponder = [&keys, keyLimit](const platform::Frame&) -> std::optional<platform::Key> {
    if (++keys > keyLimit) return std::nullopt;
    return platform::Key{platform::kEnter, 0};
  };
  game::Game copy(screen);
  CopyGame(game, copy);
  copy.random.Seed(seed);
  const int row = game.state.CurrentCountry;
  HideWhatItCannotSee(copy, row);
  SeatForPlayOut(copy, row, plan);
  TurnPlan turn;
  turn.parameters = &plan;
  turn.strategy = plan.turnStrategy == game::PolicyParameters::kOwnStrategy ? TurnStrategyOf(copy)
                                                                            : plan.turnStrategy;
  DecideTurn(copy, turn);
  copy.continuity.LastTurnStrategy = turn.strategy;
  game.opponents.playOut(copy, years);
  return Standing(copy, row);
}

}  // namespace

PlannerBudget BudgetFor(const game::Game& game) {
  PlannerBudget budget;
  budget.years = kHorizonYears;
  const long long turns = static_cast<long long>(game.opponents.thinkMs) * kCountryTurnsPerMs;
  const long long perPlayOut =
      static_cast<long long>(ActiveCountries(game) + kYearCostInTurns) * (budget.years + 1);
  const long long plans = static_cast<long long>(CandidatePlans(game).size());
  budget.futures = static_cast<int>(std::min<long long>(turns / (perPlayOut * plans), 100000));
  return budget;
}

std::vector<game::PolicyParameters> CandidatePlans(const game::Game& game) {
  const game::PolicyParameters base =
      game.opponents.tuned != nullptr ? *game.opponents.tuned : TunedParameters();
  std::vector<game::PolicyParameters> plans(1, base);
  for (int s = -1; s <= 1; ++s) {
    plans.push_back(base);
    plans.back().turnStrategy = s;
  }
  plans.push_back(kClassicParameters);
  plans.push_back(kClassicParameters);
  plans.back().turnStrategy = 1;
  // A year of arming: more for the army and its equipment.
  game::PolicyParameters arming = base;
  arming.armyHighShare = std::min(0.5, arming.armyHighShare * 1.5);
  arming.fundBase = std::min(0.66, arming.fundBase * 1.15);
  plans.push_back(arming);
  // A year of building: less for the army, more for the industries.
  game::PolicyParameters building = base;
  building.fundBase *= 0.7;
  building.armyHighShare *= 0.7;
  plans.push_back(building);
  // A year of peace: no attack orders at all.
  game::PolicyParameters peace = base;
  peace.warWeather = 1000;
  plans.push_back(peace);
  return plans;
}

double Standing(const game::Game& game, int row) {
  if (game.table(row, Eliminated) == game::kOutOfTheGame) return 0;
  double land = 0;
  double strength = 0;
  int active = 0;
  for (int r = 1; r <= game::CountryCountOf(game); ++r) {
    if (game.table(r, Eliminated) == game::kOutOfTheGame) continue;
    ++active;
    land += game.table(r, Land);
    strength += std::max(0.0, game.table(r, ArmyUnits) * game.table(r, ArmyEfficiency));
  }
  if (active == 1) return 1;
  const double ownStrength =
      std::max(0.0, game.table(row, ArmyUnits) * game.table(row, ArmyEfficiency));
  const double landShare = land > 0 ? game.table(row, Land) / land : 0;
  const double strengthShare = strength > 0 ? ownStrength / strength : 0;
  return 0.8 * landShare + 0.2 * strengthShare;
}

game::PolicyParameters ChoosePlan(const game::Game& game) {
  const std::vector<game::PolicyParameters> plans = CandidatePlans(game);
  const PlannerBudget budget = BudgetFor(game);
  if (game.opponents.playOut == nullptr || budget.futures == 0) return plans.front();
  // Every plan meets the same futures, so that luck does not pick the plan.
  std::vector<double> base(static_cast<size_t>(budget.futures));
  for (int future = 0; future < budget.futures; ++future)
    base[static_cast<size_t>(future)] =
        PlayOut(game, plans.front(), FutureSeed(game, future), budget.years);
  // The tuned plan stands unless another beats it in these futures by more
  // than twice the standard error of the difference: the play-outs know the
  // others only as the players see them, and a small lead is as likely noise.
  size_t best = 0;
  double bestLead = 0;
  const auto n = static_cast<double>(budget.futures);
  for (size_t k = 1; k < plans.size(); ++k) {
    double sum = 0;
    double squares = 0;
    for (int future = 0; future < budget.futures; ++future) {
      const double d = PlayOut(game, plans[k], FutureSeed(game, future), budget.years) -
                       base[static_cast<size_t>(future)];
      sum += d;
      squares += d * d;
    }
    const double lead = sum / n;
    const double spread = n > 1 ? std::sqrt(std::max(0.0, squares / n - lead * lead) / (n - 1)) : 0;
    if (lead > kLeadInErrors * spread && lead > bestLead) {
      bestLead = lead;
      best = k;
    }
  }
  return plans[best];
}

}  // namespace ai
