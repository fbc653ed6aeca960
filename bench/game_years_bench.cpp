// Game years per second of all-computer games on the scripted platform (no
// terminal; pauses pass at once on the virtual clock), played from the title
// screen by the same auto player as the whole-game tests, with the heap
// allocations of the years after the first and the peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <thread>

#include "support/allocation_counter.hpp"
#include "support/scripted_games.hpp"

namespace {

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports kilobytes
}

void BM_ComputerGameYears(benchmark::State& state) {
  const int countries = static_cast<int>(state.range(0));
  long long years = 0;
  long long laterYears = 0;
  long long laterAllocations = 0;
  uint32_t seed = 1;
  for (auto _ : state) {
    testing_support::ScriptedGame scripted({.humans = 0, .computers = countries, .seed = seed++});
    testing_support::AllocationsPerYear counter;
    scripted.game.observers.push_back(&counter);
    years += scripted.Play(200).years;
    laterYears += counter.years;
    laterAllocations += counter.allocations;
  }
  state.counters["years_per_second"] =
      benchmark::Counter(static_cast<double>(years), benchmark::Counter::kIsRate);
  state.counters["years_per_game"] =
      benchmark::Counter(static_cast<double>(years), benchmark::Counter::kAvgIterations);
  state.counters["allocs_per_year"] =
      laterYears > 0 ? static_cast<double>(laterAllocations) / static_cast<double>(laterYears) : 0;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
  state.counters["game_kB"] = static_cast<double>(sizeof(game::Game)) / 1024.0;
}

BENCHMARK(BM_ComputerGameYears)->Arg(2)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
  benchmark::AddCustomContext("measured_on", "one core (the games run one after another)");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
