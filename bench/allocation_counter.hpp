// Counts the heap allocations of the benchmark's thread: operator new is
// replaced in the benchmark binary only (allocation_counter.cpp), never in
// the game.
#pragma once

namespace bench {

// Allocations made through operator new by this thread so far.
long long Allocations();

}  // namespace bench
