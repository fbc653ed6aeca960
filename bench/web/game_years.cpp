// Game years per second of all-computer games compiled to WebAssembly, for
// running in a page or under node: the same games as game_years_bench.cpp
// (nine computer countries, seeds 1, 2, ..., at most 200 years each), played
// for at least two seconds. Prints one line: "years_per_second N ...".
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "support/scripted_games.hpp"

int main() {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  long long years = 0;
  uint32_t seed = 1;
  double seconds = 0;
  do {
    testing_support::ScriptedGame scripted({.humans = 0, .computers = 9, .seed = seed++});
    years += scripted.Play(200).years;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } while (seconds < 2.0);
  std::printf("years_per_second %.1f (%lld years, %u games, %.2f s)\n",
              static_cast<double>(years) / seconds, years, seed - 1, seconds);
  return 0;
}
