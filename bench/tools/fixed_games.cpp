// The same all-computer games every time, for counting instructions a year
// (perf stat -e instructions:u, or valgrind --tool=callgrind), which the load
// of a busy machine does not change as it changes times.
//   fixed_games countries [games]   (20 unless told; seeds 1 to games,
//                                    200 years at most each)
#include <cstdio>
#include <cstdlib>

#include "support/scripted_games.hpp"

int main(int argc, char** argv) {
  const long countries = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  const long games = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 20;
  if (countries < 1 || countries > 9 || games <= 0) {
    std::fprintf(stderr, "usage: fixed_games countries(1-9) [games]\n");
    return 2;
  }
  long long years = 0;
  for (long seed = 1; seed <= games; ++seed) {
    testing_support::ScriptedGame scripted({.humans = 0,
                                            .computers = static_cast<int>(countries),
                                            .seed = static_cast<uint32_t>(seed)});
    years += scripted.Play(200).years;
  }
  std::printf("%ld games of %ld countries, %lld years\n", games, countries, years);
  return 0;
}
