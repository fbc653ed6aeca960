// The online server's figures, measured on loopback against the real
// server process, every part bounded in time:
//   - key-to-frame latency (p50/p99) with GAMES games played at once by bot
//     clients (a host and one seat each, the tests' auto player), and the
//     bytes sent per key and per frame;
//   - the server's memory per active game, and per stored game after a
//     restart has rebuilt them (they stay resident: no eviction yet);
//   - the time to rebuild STORED stored games of YEARS years at start, made
//     by playing one such game of computer countries on the scripted
//     platform and storing it again under every id (each sealed with its
//     own saved-game name).
// online_figures [GAMES [STORED [YEARS]]]   (defaults 200 1000 100)
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/run.hpp"
#include "app/session.hpp"
#include "model/state.hpp"
#include "recording/recording_file.hpp"
#include "platform/scripted.hpp"
#include "server/players.hpp"
#include "server/store.hpp"
#include "support/auto_player.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace server_testing;
using Clock = std::chrono::steady_clock;
constexpr uint32_t kSeed = 11;

double ResidentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      double kilobytes = 0;
      status >> kilobytes;
      return kilobytes / 1024.0;
    }
  return 0;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

struct Totals {
  std::mutex mutex;
  std::vector<double> latencies, acks;
  size_t keys = 0, keyBytes = 0, frames = 0, received = 0, wire = 0, tables = 0, yearsClosed = 0;
};

// GAMES tables at once, each on its own thread, until each closed year 1
// or the time is up.
void PlayTables(uint16_t port, int games, Totals& totals, std::chrono::seconds limit,
                bool compressed) {
  std::vector<std::thread> threads;
  for (int i = 0; i < games; ++i)
    threads.emplace_back([&, port, limit] {
      OnlineTable table;
      table.compressed = compressed;
      if (!table.Start(port, 1, 1)) return;
      table.PlayUntil([&] { return table.YearsClosed(1); }, limit);
      const std::lock_guard lock(totals.mutex);
      ++totals.tables;
      totals.yearsClosed += table.YearsClosed(1) ? 1 : 0;
      for (const Player& p : table.players) {
        totals.latencies.insert(totals.latencies.end(), p.keyToFrameMs.begin(),
                                p.keyToFrameMs.end());
        totals.acks.insert(totals.acks.end(), p.keyToAckMs.begin(), p.keyToAckMs.end());
        totals.keys += p.keysSent;
        totals.keyBytes += p.bytesSent;
        totals.frames += p.framesReceived;
        totals.received += p.bytesReceived;
        totals.wire += p.client->WireBytesReceived();
      }
    });
  for (std::thread& t : threads) t.join();
}

// One game of `years` years of nine computer countries, answered with
// Enter at every prompt, played by the core on the scripted platform (its
// pauses pass at once) and recorded as the server records: its lines.
struct YearsReached {};
class StopAfter : public game::YearObserver {
 public:
  explicit StopAfter(int years) : years_(years) {}
  void YearClosed(const game::Game& game, const game::YearEvents&) override {
    if (game.state.Year >= years_) throw YearsReached{};
  }

 private:
  int years_;
};

std::vector<std::string> LongGame(const std::string& data, int years) {
  platform::ScriptedPlatform platform;
  testing_support::ScriptNewGame(platform, 0, 9);
  long long keys = 0;
  platform.autoResponder = [&keys](const platform::Frame&) -> std::optional<platform::Key> {
    if (++keys > 1000000) return std::nullopt;
    return platform::Key{platform::kEnter, 0};
  };
  app::Options options;
  options.save = data + "/game-1.dat";
  options.seed = kSeed;
  options.speed = 0;
  app::Session session;
  std::vector<std::string> lines;
  session.recordLines = [&lines](std::string_view line, bool) {
    lines.emplace_back(line);
    return true;
  };
  StopAfter stop(years);
  session.observers = {&stop};
  try {
    app::RunGame(platform, options, session);
  } catch (const YearsReached&) {
  } catch (const platform::InputClosed&) {
  }
  return lines;
}

// The lines of the game as the store of game `id` in data holds them: cut
// after the close of its last year, so that it is unfinished, and sealed
// with that game's saved-game name.
std::vector<std::string> AsGame(const std::vector<std::string>& lines, const std::string& data,
                                int64_t id) {
  std::string text;
  for (const std::string& line : lines) text += line;
  platform::RecordingRead read = platform::ReadRecording(text);
  if (!read.recording) return {};
  for (auto& [name, value] : read.recording->header.options)
    if (name == "save") value = data + "/game-" + std::to_string(id) + ".dat";
  platform::RecordingLines sealed;
  std::vector<std::string> out{sealed.Header(read.recording->header)};
  size_t lastYear = 0;
  for (size_t i = 0; i < read.recording->records.size(); ++i)
    if (read.recording->records[i].kind == platform::RecordKind::kYear) lastYear = i;
  for (size_t i = 0; i <= lastYear; ++i) out.push_back(sealed.Line(read.recording->records[i]));
  return out;
}

// GAMES games at once on a fresh server, then the server restarted on
// their store.
void Live(const std::string& data, int games, bool compressed) {
  std::printf("-- %s frames\n", compressed ? "permessage-deflate" : "plain");
  // Every bot comes from 127.0.0.1: the limits per address must let them.
  const std::vector<std::string> unlimited = {"--connections-per-address", "10000",
                                              "--new-games-per-hour", "10000"};
  auto server = std::make_unique<ServerProcess>(data, kSeed, unlimited);
  const double idle = ResidentMegabytes(server->pid());
  Totals totals;
  const auto start = Clock::now();
  double active = 0;
  std::atomic<bool> playing = true;
  std::thread sampler([&] {
    while (playing) {
      active = std::max(active, ResidentMegabytes(server->pid()));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  PlayTables(server->port(), games, totals, std::chrono::seconds(240), compressed);
  playing = false;
  sampler.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%d games at once: %zu played, %zu closed year 1, in %.1f s\n", games, totals.tables,
              totals.yearsClosed, seconds);
  std::printf("key to next frame: p50 %.2f ms, p99 %.2f ms (%zu keys)\n",
              Percentile(totals.latencies, 0.5), Percentile(totals.latencies, 0.99),
              totals.latencies.size());
  std::printf("key to its acknowledgement (stored): p50 %.2f ms, p99 %.2f ms\n",
              Percentile(totals.acks, 0.5), Percentile(totals.acks, 0.99));
  const auto per = [](size_t total, size_t count) {
    return count ? static_cast<double>(total) / static_cast<double>(count) : 0.0;
  };
  std::printf(
      "per key sent: %.1f bytes; received: %.1f message bytes and %.1f wire bytes per "
      "frame (%zu frames)\n",
      per(totals.keyBytes, totals.keys), per(totals.received, totals.frames),
      per(totals.wire, totals.frames), totals.frames);
  std::printf("server memory: %.1f MB idle, %.1f MB at most with the games (%.0f kB a game)\n",
              idle, active, games ? (active - idle) * 1024 / games : 0);
  server->Terminate();
  const auto again = Clock::now();
  server = std::make_unique<ServerProcess>(data, kSeed, unlimited, std::chrono::seconds(600));
  const double rebuilt = ResidentMegabytes(server->pid());
  std::printf("restart with %d stored games: %.2f s; %.1f MB (%.0f kB a stored game)\n", games,
              std::chrono::duration<double>(Clock::now() - again).count(), rebuilt,
              games ? (rebuilt - idle) * 1024 / games : 0);
}

// The games stored at once, in one transaction (the store's own calls
// commit every line to disk, as a game must, which would take hours here).
size_t StoreMany(const std::string& data, const std::vector<std::string>& longGame, int count) {
  const std::string path = data + "/games.sqlite";
  server::OpenSqliteStore(path);  // makes the tables
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return 0;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* game = nullptr;
  sqlite3_stmt* line = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO games (id) VALUES (?)", -1, &game, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO lines (game, idx, text) VALUES (?, ?, ?)", -1, &line,
                     nullptr);
  size_t lines = 0;
  for (int64_t id = 1; id <= count; ++id) {
    sqlite3_bind_int64(game, 1, id);
    sqlite3_step(game);
    sqlite3_reset(game);
    const std::vector<std::string> text = AsGame(longGame, data, id);
    for (size_t n = 0; n < text.size(); ++n) {
      sqlite3_bind_int64(line, 1, id);
      sqlite3_bind_int64(line, 2, static_cast<int64_t>(n));
      sqlite3_bind_text(line, 3, text[n].data(), static_cast<int>(text[n].size()),
                        SQLITE_TRANSIENT);
      sqlite3_step(line);
      sqlite3_reset(line);
    }
    lines = text.size();
  }
  sqlite3_finalize(game);
  sqlite3_finalize(line);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return lines;
}

int YearsOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  const platform::RecordingRead read = platform::ReadRecording(text);
  int years = 0;
  if (read.recording)
    for (const platform::Record& r : read.recording->records)
      if (r.kind == platform::RecordKind::kYear) years = std::max(years, r.point.year);
  return years;
}

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::atoi(argv[1]) : 200;
  const int stored = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int years = argc > 3 ? std::atoi(argv[3]) : 100;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  persistence_testing::TemporaryDirectory folder;
  Live(folder.path().string() + "/plain", games, false);
  Live(folder.path().string() + "/deflate", games, true);
  const std::string many = folder.path().string() + "/many";
  const std::vector<std::string> longGame = LongGame(many, years);
  if (longGame.empty()) return 1;
  std::filesystem::create_directories(many);
  const size_t lines = StoreMany(many, longGame, stored);
  const auto start = Clock::now();
  ServerProcess server(many, kSeed, {}, std::chrono::seconds(1800));
  std::printf("rebuild of %d stored games of %zu lines (%d years) each: %.1f s; server %.1f MB\n",
              stored, lines, YearsOf(longGame),
              std::chrono::duration<double>(Clock::now() - start).count(),
              ResidentMegabytes(server.pid()));
  return 0;
}
