// What the server counts for its operators, read at /metrics in the
// Prometheus text format: connections, keys, refusals, rebuilt games and how
// long the store takes to commit a line. Counters are atomic: games' threads
// and the network thread add to them without a lock.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/store.hpp"

namespace server {

// How long commits took, in buckets of upper bounds (seconds).
class CommitTimes {
 public:
  static constexpr std::array<double, 11> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                     0.05,   0.1,   0.25,   0.5,   1.0};
  void Add(std::chrono::nanoseconds took);
  // The histogram's lines under the metric's name.
  std::string Render(const std::string& name) const;

 private:
  std::array<std::atomic<uint64_t>, kBounds.size() + 1> counts_{};  // the last: beyond every bound
  std::atomic<uint64_t> nanoseconds_{0};
};

struct GameCounts {
  int64_t active = 0;  // held in memory, playing or waiting for a player
  int64_t stored = 0;  // not ended, in the store
};

struct Metrics {
  std::atomic<int64_t> connections{0};  // WebSocket connections open now
  std::atomic<uint64_t> connectionsOpened{0};
  std::atomic<uint64_t> keys{0};      // keys passed on to games
  std::atomic<uint64_t> refusals{0};  // connections ended for what they sent
  std::atomic<uint64_t> guessesLimited{0};
  std::atomic<uint64_t> slowDropped{0};  // connections that stopped reading
  std::atomic<uint64_t> rebuilds{0};     // games rebuilt from their recordings
  CommitTimes commits;
  std::function<GameCounts()> games;  // asked at each reading; none: zeros
  std::function<bool()> ready;

  std::string Render() const;
};

// A store that times each line it commits into metrics.commits and passes
// every call on to the store it wraps.
std::unique_ptr<GameStore> MeterStore(std::unique_ptr<GameStore> store, Metrics& metrics);

}  // namespace server
