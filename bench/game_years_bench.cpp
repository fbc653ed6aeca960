// Game years per second of all-computer games on the scripted platform (no
// terminal; pauses pass at once on the virtual clock), played from the title
// screen by the same auto player as the whole-game tests, with the heap
// allocations of the years after the first and the peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <thread>

#include "console/console.hpp"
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

// Nine computer countries answered with Enter at every wait (as a tournament
// plays), with the screen (0) and as a play-out of the rules alone (1): what
// a planner's play-outs cost.
void BM_PlayOutYears(benchmark::State& state) {
  const bool rulesOnly = state.range(0) != 0;
  long long years = 0;
  uint32_t seed = 1;
  for (auto _ : state) {
    platform::ScriptedPlatform platform;
    testing_support::ScriptNewGame(platform, 0, 9);
    long long keys = 0;
    platform.autoResponder = [&keys](const platform::Frame&) -> std::optional<platform::Key> {
      if (++keys > 400000) return std::nullopt;
      return platform::Key{platform::kEnter, 0};
    };
    game::Game game(platform);
    game.random.Seed(seed++);
    try {
      game::RunStartup(game);
      console::SetRulesOnly(game.con, rulesOnly);
      while (game.state.Year < 200) game::PlayYear(game);
    } catch (const game::ProgramEnd&) {
    } catch (const platform::InputClosed&) {
    }
    years += game.state.Year;
  }
  state.counters["years_per_second"] =
      benchmark::Counter(static_cast<double>(years), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PlayOutYears)->ArgName("rules_only")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
