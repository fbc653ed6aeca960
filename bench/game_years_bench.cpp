// Game years per second of all-computer games on the scripted platform (no
// terminal; pauses pass at once on the virtual clock), played from the title
// screen by the same auto player as the whole-game tests.
#include <benchmark/benchmark.h>

#include "support/scripted_games.hpp"

namespace {

void BM_ComputerGameYears(benchmark::State& state) {
  const int countries = static_cast<int>(state.range(0));
  long long years = 0;
  uint32_t seed = 1;
  for (auto _ : state) {
    testing_support::ScriptedGame scripted({.humans = 0, .computers = countries, .seed = seed++});
    years += scripted.Play(200).years;
  }
  state.counters["years_per_second"] =
      benchmark::Counter(static_cast<double>(years), benchmark::Counter::kIsRate);
  state.counters["years"] = static_cast<double>(years);
}

BENCHMARK(BM_ComputerGameYears)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
