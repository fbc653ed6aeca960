// What a kept key costs: one recording line committed to the store under
// the game's lease, as the server does before a key acts, in SQLite (full
// synchronous writes) and, when IH_TEST_POSTGRES names a server (run under
// scripts/with-postgres.sh), in PostgreSQL. items_per_second is commits a
// second from one game's thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "server/store.hpp"
#include "support/temporary_directory.hpp"

namespace {

void CommitLines(benchmark::State& state, server::GameStore& store) {
  const int64_t game = store.CreateGame();
  const std::optional<server::Lease> lease = store.TakeLease(game, std::chrono::hours(1));
  if (!lease) return state.SkipWithError("no lease");
  int64_t index = 0;
  for (auto _ : state) store.PutLine(*lease, index++, {"key 0 1 13 0 #0a212489\n", "seat", index});
  state.SetItemsProcessed(index);
}

void BM_CommitKeySqlite(benchmark::State& state) {
  persistence_testing::TemporaryDirectory folder;
  const auto store = server::OpenSqliteStore(folder.path().string() + "/games.sqlite");
  CommitLines(state, *store);
}
BENCHMARK(BM_CommitKeySqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CommitKeyPostgres(benchmark::State& state) {
  const char* uri = std::getenv("IH_TEST_POSTGRES");
  if (uri == nullptr || *uri == '\0')
    return state.SkipWithError("no PostgreSQL: run under scripts/with-postgres.sh");
  const auto store = server::OpenPostgresStore(uri);
  CommitLines(state, *store);
}
BENCHMARK(BM_CommitKeyPostgres)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
