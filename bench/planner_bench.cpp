// How long the planner thinks for one turn at a given --think budget, on one
// core, in nine- and two-country games: the figure its budget per
// millisecond is set from (src/ai/planner.cpp).
#include <benchmark/benchmark.h>

#include "ai/planner.hpp"
#include "support/scripted_games.hpp"

namespace {

void BM_PlannerTurn(benchmark::State& state) {
  const int countries = static_cast<int>(state.range(0));
  testing_support::ScriptedGame scripted({0, countries, 11});
  game::Game& g = scripted.game;
  g.opponents.requested = {game::OpponentLevel::kPlanner, game::OpponentLevel::kTuned};
  g.opponents.seed = 11;
  g.opponents.thinkMs = 0;
  scripted.Play(3);
  g.opponents.thinkMs = static_cast<int>(state.range(1));
  g.state.CurrentCountry = 1;
  game::LoadTurnValues(g);
  for (auto _ : state) benchmark::DoNotOptimize(ai::ChoosePlan(g));
  state.counters["futures"] = ai::BudgetFor(g).futures;
}
BENCHMARK(BM_PlannerTurn)
    ->ArgsProduct({{2, 9}, {100, 1000}})
    ->ArgNames({"countries", "think"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
