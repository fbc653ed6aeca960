// A computer country's turn at its level: the constants its rules use, and
// for the planner the plan it chose. Every level makes the turn's draws
// where the game's own rules make them.
#include <chrono>

#include "ai/ai.hpp"
#include "ai/computer_phases.hpp"
#include "ai/planner.hpp"
#include "console/prompts.hpp"

namespace ai {

namespace {

using game::OpponentLevel;

game::PolicyParameters PlanOf(const game::Game& game) {
  const auto row = static_cast<size_t>(game.state.CurrentCountry);
  const game::Opponents& o = game.opponents;
  if (o.playing[row] != nullptr) return *o.playing[row];
  switch (o.level[row]) {
    case OpponentLevel::kTuned:
      return o.tuned != nullptr ? *o.tuned : TunedParameters();
    case OpponentLevel::kPlanner: {
      const auto start = std::chrono::steady_clock::now();
      game::PolicyParameters plan = ChoosePlan(game);
      if (o.plannerSeconds != nullptr)
        o.plannerSeconds->push_back(
            std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count());
      return plan;
    }
    case OpponentLevel::kClassic:
      break;
  }
  return kClassicParameters;
}

}  // namespace

void PlayComputerTurn(game::Game& game) {
  ShowWaitMessage(game);
  const game::PolicyParameters parameters = PlanOf(game);
  TurnPlan plan;
  plan.parameters = &parameters;
  plan.strategy = parameters.turnStrategy == game::PolicyParameters::kOwnStrategy
                      ? TurnStrategyOf(game)
                      : parameters.turnStrategy;
  DecideTurn(game, plan);
  game.continuity.LastTurnStrategy = plan.strategy;
  console::MoveCursor(game.con, 13, 5);
  console::WaitForEnter(game.con);
}

}  // namespace ai
