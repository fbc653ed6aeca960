// Game years per second of all-computer games on the scripted platform (no
// terminal; pauses pass at once on the virtual clock).
#include <benchmark/benchmark.h>

#include "flow/cycle.hpp"
#include "platform/scripted.hpp"

namespace {

// Enter at every prompt; the game is set up directly, without the dialogue.
std::optional<platform::Key> PressEnter(const platform::Frame&) {
  return platform::Key{platform::kEnter, 0};
}

void SetUpComputerGame(game::Game& g, int countries, uint32_t seed) {
  g.random.Seed(seed);
  g.state.HumanCount = 0;
  g.state.ComputerCount = countries;
  g.state.CountryCount = countries;
  game::CreateTables(g);
  for (int row = 1; row <= countries; ++row) {
    g.CountryNames[static_cast<size_t>(row)] = "Country" + std::to_string(row);
    g.StartStrategy[static_cast<size_t>(row)] = (row % 3) - 1;
  }
  game::FillNewGame(g);
  g.con.screen.SetColor(15, 1);
}

void BM_ComputerGameYears(benchmark::State& state) {
  const int countries = static_cast<int>(state.range(0));
  long long years = 0;
  uint32_t seed = 1;
  for (auto _ : state) {
    platform::ScriptedPlatform platform;
    platform.autoResponder = PressEnter;
    game::Game g(platform);
    SetUpComputerGame(g, countries, seed++);
    try {
      for (int y = 0; y < 200; ++y) {
        game::OpenYear(g);
        game::PlayTurns(g);
        game::CloseYear(g);
        ++years;
      }
    } catch (const game::ProgramEnd&) {
    }
  }
  state.counters["years_per_second"] =
      benchmark::Counter(static_cast<double>(years), benchmark::Counter::kIsRate);
  state.counters["years"] = static_cast<double>(years);
}

BENCHMARK(BM_ComputerGameYears)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
