// A checksum of every frame the game waits at, over many seeded all-computer
// games: the proof that a change made for speed leaves the game as it was.
// Run it before and after the change; the two lines must be the same.
//   frame_checksum [games]   (1,000 unless told; game n has seed n and
//                             2 + (n - 1) % 8 countries)
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/scripted_games.hpp"

namespace {

// FNV-1a, 64 bits.
struct Checksum {
  uint64_t value = 14695981039346656037ULL;
  void Add(uint8_t byte) {
    value ^= byte;
    value *= 1099511628211ULL;
  }
  void Add(int number) {
    for (int shift = 0; shift < 32; shift += 8) Add(static_cast<uint8_t>(number >> shift));
  }
};

}  // namespace

int main(int argc, char** argv) {
  const long games = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
  if (games <= 0) {
    std::fprintf(stderr, "usage: frame_checksum [games]\n");
    return 2;
  }
  Checksum sum;
  long long years = 0;
  long long frames = 0;
  for (long n = 1; n <= games; ++n) {
    testing_support::ScriptedGame scripted({.humans = 0,
                                            .computers = 2 + static_cast<int>((n - 1) % 8),
                                            .seed = static_cast<uint32_t>(n)});
    // Every wait's frame is summed before the auto player answers it.
    auto answer = std::move(scripted.platform.autoResponder);
    scripted.platform.autoResponder = [&](const platform::Frame& frame) {
      ++frames;
      for (const auto& row : frame.cells) {
        for (const platform::Cell& cell : row) {
          sum.Add(cell.ch);
          sum.Add(cell.fg);
          sum.Add(cell.bg);
        }
      }
      sum.Add(frame.cursorRow);
      sum.Add(frame.cursorColumn);
      return answer(frame);
    };
    years += scripted.Play(200).years;
  }
  std::printf("%ld games, %lld years, %lld frames, checksum %016llx\n", games, years, frames,
              static_cast<unsigned long long>(sum.value));
  return 0;
}
