// A computer country's turn at its level: the constants its rules use, and
// for the planner the plan it chose. Every level makes the turn's draws
// where the game's own rules make them.
#include <time.h>

#include <chrono>

#include "ai/ai.hpp"
#include "ai/computer_phases.hpp"
#include "ai/planner.hpp"
#include "console/prompts.hpp"

namespace ai {

namespace {

using game::OpponentLevel;

// The time this thread has run, so that the planner's thinking is measured on
// one core however busy the machine is; the clock where there is no such one.
double ThreadSeconds() {
#ifdef CLOCK_THREAD_CPUTIME_ID
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0)
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

game::PolicyParameters PlanOf(const game::Game& game) {
  const auto row = static_cast<size_t>(game.state.CurrentCountry);
  const game::Opponents& o = game.opponents;
  if (o.playing[row] != nullptr) return *o.playing[row];
  switch (o.level[row]) {
    case OpponentLevel::kTuned:
      return o.tuned != nullptr ? *o.tuned : TunedParameters();
    case OpponentLevel::kPlanner: {
      const double start = ThreadSeconds();
      game::PolicyParameters plan = ChoosePlan(game);
      if (o.plannerSeconds != nullptr)
        o.plannerSeconds->push_back(static_cast<float>(ThreadSeconds() - start));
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
