// Counts the heap allocations of the calling thread: operator new is
// replaced (allocation_counter.cpp) only in the programs that ask for the
// count (the benchmark, the test that a steady year allocates nothing),
// never in the game.
#pragma once

#include "model/year_observer.hpp"

namespace testing_support {

// Allocations made through operator new by this thread so far.
long long Allocations();

// The allocations between the close of a game's first year and the close of
// its last: the first year fills the buffers that later years reuse.
class AllocationsPerYear : public game::YearObserver {
 public:
  void YearClosed(const game::Game&, const game::YearEvents&) override { Close(); }
  void GameEnded(game::Game&, const game::YearEvents&) override { Close(); }
  long long years = 0;        // years closed after the first
  long long allocations = 0;  // allocations in those years
  long long mostInAYear = 0;  // the most of them in one year
  long long yearOfMost = 0;   // which of those years (1 is the second year)

 private:
  void Close() {
    const long long now = testing_support::Allocations();
    if (closed_) {
      ++years;
      allocations += now - lastClose_;
      if (now - lastClose_ > mostInAYear) {
        mostInAYear = now - lastClose_;
        yearOfMost = years;
      }
    }
    closed_ = true;
    lastClose_ = now;
  }
  bool closed_ = false;
  long long lastClose_ = 0;
};

}  // namespace testing_support
