/*
 * Collects commit times in a histogram and writes it, with the server's other counters, as
 * Prometheus text. MeterStore wraps a store so that each successful PutLine feeds
 * Metrics::commits, while the other calls just pass through. Metrics::Render reads the atomics and
 * asks the two callbacks at the moment of the call, then appends the histogram from
 * CommitTimes::Render. Writers take no lock, so a page can mix values from slightly different
 * moments.
 */
#include "server/metrics.hpp"

#include <cstdio>

namespace server {

void CommitTimes::Add(std::chrono::nanoseconds took) {
  const double seconds = std::chrono::duration<double>(took).count();
  // Finds the first bound not below the time: 3 ms passes 0.0005, 0.001 and 0.0025 and lands in
  // bucket 3, up to 0.005. Anything over one second ends in the extra last slot.
  size_t bucket = 0;
  while (bucket < kBounds.size() && seconds > kBounds[bucket]) ++bucket;
  // Relaxed order is enough, as no other data is published through these counters.
  counts_[bucket].fetch_add(1, std::memory_order_relaxed);
  nanoseconds_.fetch_add(static_cast<uint64_t>(took.count()), std::memory_order_relaxed);
}

std::string CommitTimes::Render(const std::string& name) const {
  std::string text;
  uint64_t below = 0;
  // Each snprintf must fit here, or its line is cut and loses its newline. The last one holds the
  // name twice.
  char line[160];
  for (size_t i = 0; i <= kBounds.size(); ++i) {
    // Prometheus buckets are cumulative: counts of 2 and 1 in the first two slots are written as 2
    // and 3.
    below += counts_[i].load(std::memory_order_relaxed);
    if (i < kBounds.size())
      std::snprintf(line, sizeof line, "%s_bucket{le=\"%g\"} %llu\n", name.c_str(), kBounds[i],
                    static_cast<unsigned long long>(below));
    else
      std::snprintf(line, sizeof line, "%s_bucket{le=\"+Inf\"} %llu\n", name.c_str(),
                    static_cast<unsigned long long>(below));
    text += line;
  }
  // The count reuses the running total, so it equals the +Inf bucket even if Add runs meanwhile.
  // The sum is loaded separately and may differ by a commit in progress.
  std::snprintf(line, sizeof line, "%s_sum %.9f\n%s_count %llu\n", name.c_str(),
                static_cast<double>(nanoseconds_.load(std::memory_order_relaxed)) / 1e9,
                name.c_str(), static_cast<unsigned long long>(below));
  return text + line;
}

namespace {

// The help text goes in unescaped, so it must hold no newline or backslash.
void Metric(std::string& text, const char* name, const char* type, const char* help,
            long long value) {
  text += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" +
          name + " " + std::to_string(value) + "\n";
}

// Owns the wrapped store but only refers to the metrics, which must outlive it. A method added to
// GameStore needs its forwarding call here too.
class MeteredStore : public GameStore {
 public:
  MeteredStore(std::unique_ptr<GameStore> store, Metrics& metrics)
      : store_(std::move(store)), metrics_(metrics) {}
  int64_t CreateGame() override { return store_->CreateGame(); }
  void MarkFinished(int64_t game) override { store_->MarkFinished(game); }
  std::vector<int64_t> OpenGames() override { return store_->OpenGames(); }
  bool Finished(int64_t game) override { return store_->Finished(game); }
  std::vector<std::string> Lines(int64_t game) override { return store_->Lines(game); }
  void PutLine(const Lease& lease, int64_t index, const StoredLine& line) override {
    // The steady clock is used because a change of the wall clock could make a duration wrong or
    // negative.
    const auto start = std::chrono::steady_clock::now();
    store_->PutLine(lease, index, line);
    // Not reached when PutLine throws, so a write refused for a lost lease adds no time to the
    // histogram.
    metrics_.commits.Add(std::chrono::steady_clock::now() - start);
  }
  void SetTurnLimit(int64_t game, int64_t seconds) override { store_->SetTurnLimit(game, seconds); }
  int64_t TurnLimit(int64_t game) override { return store_->TurnLimit(game); }
  void AddSeat(std::string_view tokenHash, const Seat& seat) override {
    store_->AddSeat(tokenHash, seat);
  }
  std::optional<Seat> FindSeat(std::string_view tokenHash) override {
    return store_->FindSeat(tokenHash);
  }
  bool HasSeats(int64_t game, Role role) override { return store_->HasSeats(game, role); }
  int64_t LastKeyNumber(int64_t game, std::string_view seatHash) override {
    return store_->LastKeyNumber(game, seatHash);
  }
  std::optional<Lease> TakeLease(int64_t game, std::chrono::milliseconds term) override {
    return store_->TakeLease(game, term);
  }
  std::vector<Lease> RenewLeases(std::chrono::milliseconds term) override {
    return store_->RenewLeases(term);
  }
  void ReleaseLease(const Lease& lease) override { store_->ReleaseLease(lease); }

 private:
  std::unique_ptr<GameStore> store_;
  Metrics& metrics_;
};

}  // namespace

std::string Metrics::Render() const {
  // Asked once, so both game gauges come from the same answer. Calling an empty std::function
  // would throw, hence the test; without a callback both are zero.
  const GameCounts counts = games ? games() : GameCounts{};
  std::string text;
  Metric(text, "imperial_helm_up", "gauge", "1 while the server runs.", 1);
  // Without a ready callback the server reports itself as not ready.
  Metric(text, "imperial_helm_ready", "gauge", "1 while the server takes new games.",
         ready && ready() ? 1 : 0);
  Metric(text, "imperial_helm_games_active", "gauge", "Games held in memory.", counts.active);
  Metric(text, "imperial_helm_games_stored", "gauge", "Games in the store that have not ended.",
         counts.stored);
  Metric(text, "imperial_helm_connections", "gauge", "WebSocket connections open.",
         connections.load());
  Metric(text, "imperial_helm_connections_total", "counter", "WebSocket connections accepted.",
         static_cast<long long>(connectionsOpened.load()));
  Metric(text, "imperial_helm_keys_total", "counter", "Keys passed on to games.",
         static_cast<long long>(keys.load()));
  Metric(text, "imperial_helm_refusals_total", "counter", "Connections ended for what they sent.",
         static_cast<long long>(refusals.load()));
  Metric(text, "imperial_helm_guesses_limited_total", "counter",
         "Seat links refused because their address tried too many that open no seat.",
         static_cast<long long>(guessesLimited.load()));
  Metric(text, "imperial_helm_slow_connections_dropped_total", "counter",
         "Connections dropped because they stopped reading.",
         static_cast<long long>(slowDropped.load()));
  Metric(text, "imperial_helm_rebuilds_total", "counter",
         "Games rebuilt from their stored recordings.", static_cast<long long>(rebuilds.load()));
  // The histogram's header is written by hand, because Metric adds a single value line under the
  // bare name and a histogram has bucket, sum and count lines instead.
  text +=
      "# HELP imperial_helm_commit_seconds Time to commit one recording line to the store.\n"
      "# TYPE imperial_helm_commit_seconds histogram\n";
  return text + commits.Render("imperial_helm_commit_seconds");
}

// Takes over the store; the caller goes on with the returned one, since calls made around the
// wrapper would not be timed.
std::unique_ptr<GameStore> MeterStore(std::unique_ptr<GameStore> store, Metrics& metrics) {
  return std::make_unique<MeteredStore>(std::move(store), metrics);
}

}  // namespace server
