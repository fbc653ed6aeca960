// What recording and history cost over a long game: a 200-year game of nine
// computer countries played through the program's loop with --record and
// --history (the sizes of both files are the counters), and the replay of
// that recording as fast as possible.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/run.hpp"
#include "app/session.hpp"
#include "support/scripted_games.hpp"
#include "support/temporary_directory.hpp"

namespace {

constexpr int kYears = 200;
// A seed whose game of nine computer countries lasts 200 years (five are left).
constexpr uint32_t kSeed = 64;

void PlayRecorded(const char* recording, const char* history) {
  testing_support::ScriptedGame game({.humans = 0, .computers = 9, .seed = kSeed});
  game.atMenu = {{kYears, "ey\r"}};
  app::Options options;
  options.record = recording;
  options.history = history;
  app::Session session;
  app::OpenSession(options, session);
  session.clock = [&game] { return game.platform.now; };
  game.PlayProgram(options, session);
}

void BM_RecordedGame(benchmark::State& state) {
  persistence_testing::TemporaryDirectory directory;
  for (auto _ : state) {
    std::filesystem::remove("game.rec");
    std::filesystem::remove("history.csv");
    PlayRecorded("game.rec", "history.csv");
  }
  state.counters["recording_bytes"] = static_cast<double>(std::filesystem::file_size("game.rec"));
  state.counters["history_bytes"] = static_cast<double>(std::filesystem::file_size("history.csv"));
}

void BM_ReplayAsFastAsPossible(benchmark::State& state) {
  persistence_testing::TemporaryDirectory directory;
  PlayRecorded("game.rec", "history.csv");
  int status = -1;
  for (auto _ : state) {
    app::Options options;
    options.replay = "game.rec";
    options.speed = 0;
    app::Session session;
    app::OpenSession(options, session);
    platform::ScriptedPlatform viewer;
    session.clock = [&viewer] { return viewer.now; };
    status = app::RunGame(viewer, options, session);
  }
  state.counters["replayed_years_per_second"] = benchmark::Counter(
      static_cast<double>(kYears * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["status"] = status;
}

BENCHMARK(BM_RecordedGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayAsFastAsPossible)->Unit(benchmark::kMillisecond);

}  // namespace
