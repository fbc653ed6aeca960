#include "app/tournament.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "flow/cycle.hpp"
#include "military/military.hpp"
#include "platform/scripted.hpp"

namespace app {

namespace {

// SplitMix64: a game's set-up depends on the tournament seed and its index only.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Counts the countries that leave the game, and how.
class Departures : public game::YearObserver {
 public:
  void YearClosed(const game::Game& g, const game::YearEvents& events) override {
    Count(g, events);
  }
  void GameEnded(game::Game& g, const game::YearEvents& lastYear) override { Count(g, lastYear); }
  int destroyed = 0;
  int surrendered = 0;

 private:
  void Count(const game::Game& g, const game::YearEvents& events) {
    for (int row = 1; row <= game::CountryCountOf(g); ++row) {
      const auto r = static_cast<size_t>(row);
      if (!events.leftTheGame[r]) continue;
      ++(events.surrendered[r] ? surrendered : destroyed);
    }
  }
};

// The set-up dialogue of an all-computer game: no saved game, no customizing,
// default names, the drawn strategies.
void TypeSetUp(platform::ScriptedPlatform& platform, const TournamentGame& t) {
  platform.Type("\r");
  platform.Type("n\r");
  platform.Type("n\r");
  platform.Type("0\r");
  platform.Type(std::to_string(t.countries) + "\r");
  for (int row = 1; row <= t.countries; ++row)
    platform.Type("\r" + std::to_string(t.strategy[static_cast<size_t>(row)]) + "\r");
}

// A computer game needs nothing but Enter; a game that asks for far more keys
// than its years can need is stuck, and its input then ends.
constexpr long long kKeysPerYear = 1000;

const char* const kStrategyNames[] = {"", "Defensive", "Regular", "Aggressive"};

struct Tally {
  long long entries = 0;
  long long wins = 0;
};

// The 95 % Wilson score interval of a win rate, in per cent.
std::pair<double, double> WilsonInterval(const Tally& t) {
  if (t.entries == 0) return {0, 0};
  const double n = static_cast<double>(t.entries);
  const double p = static_cast<double>(t.wins) / n;
  const double z = 1.96;
  const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
  return {100 * std::max(0.0, centre - half), 100 * std::min(1.0, centre + half)};
}

void AppendRow(std::string& out, const std::string& label, const Tally& t) {
  const auto [low, high] = WilsonInterval(t);
  const double rate =
      t.entries ? 100.0 * static_cast<double>(t.wins) / static_cast<double>(t.entries) : 0;
  char line[128];
  std::snprintf(line, sizeof line, "  %-12s %10lld %9lld %8.2f %%   %6.2f %% to %6.2f %%\n",
                label.c_str(), t.entries, t.wins, rate, low, high);
  out += line;
}

void AppendTable(std::string& out, const std::string& title, const std::string& column,
                 const std::vector<std::pair<std::string, Tally>>& rows) {
  out += "\n" + title + "\n";
  char head[128];
  std::snprintf(head, sizeof head, "  %-12s %10s %9s %10s   %s\n", column.c_str(), "countries",
                "wins", "win rate", "95 % interval");
  out += head;
  for (const auto& [label, tally] : rows)
    if (tally.entries > 0) AppendRow(out, label, tally);
}

// The planner's thinking as measured: it keeps to a number of play-outs, and
// this is what they took on this machine.
std::string PlannerTimes(std::vector<float> seconds, int thinkMs) {
  std::sort(seconds.begin(), seconds.end());
  const auto at = [&seconds](double q) {
    return seconds[std::min(seconds.size() - 1,
                            static_cast<size_t>(q * static_cast<double>(seconds.size())))];
  };
  char line[200];
  std::snprintf(line, sizeof line,
                "Planner turns: %zu at --think=%d, seconds of one core per turn: median %.3f, "
                "99th percentile %.3f, longest %.3f\n",
                seconds.size(), thinkMs, static_cast<double>(at(0.5)),
                static_cast<double>(at(0.99)), static_cast<double>(seconds.back()));
  return line;
}

}  // namespace

TournamentGame DrawTournamentGame(const TournamentOptions& options, long long index) {
  uint64_t state = Mix(options.seed) ^ Mix(static_cast<uint64_t>(index) + 1);
  auto draw = [&state](uint64_t n) { return static_cast<int>((state = Mix(state)) % n); };
  TournamentGame t;
  t.index = index;
  t.seed = static_cast<uint32_t>(Mix(state) >> 32);
  t.countries = options.countries ? *options.countries : 2 + draw(kTournamentMaxCountries - 1);
  t.thinkMs = options.thinkMs;
  t.tuned = options.tuned;
  const size_t levels = options.levels.size();
  for (int row = 1; row <= t.countries; ++row) {
    const auto r = static_cast<size_t>(row);
    if (levels == 1) {
      t.level[r] = options.levels[0];
    } else if (levels > 1) {
      t.level[r] = options.levels[(r - 1 + static_cast<size_t>(index)) % levels];
    }
    if (options.strategies.size() == 1) {
      t.strategy[r] = options.strategies[0];
    } else if (!options.strategies.empty()) {
      t.strategy[r] = options.strategies[r - 1];
    } else {
      t.strategy[r] = 1 + draw(3);
    }
  }
  return t;
}

void PlayTournamentGame(TournamentGame& t, int maxYears) {
  platform::ScriptedPlatform platform;
  TypeSetUp(platform, t);
  long long keys = 0;
  const long long keyLimit = kKeysPerYear * (maxYears + 1);
  platform.autoResponder = [&keys,
                            keyLimit](const platform::Frame&) -> std::optional<platform::Key> {
    if (++keys > keyLimit) return std::nullopt;
    return platform::Key{platform::kEnter, 0};
  };
  game::Game g(platform);
  g.random.Seed(t.seed);
  g.opponents.requested.assign(t.level.begin() + 1, t.level.begin() + 1 + t.countries);
  g.opponents.thinkMs = t.thinkMs;
  g.opponents.seed = t.seed;
  g.opponents.tuned = t.tuned;
  g.opponents.plannerSeconds = &t.plannerSeconds;
  Departures departures;
  g.observers.push_back(&departures);
  try {
    game::RunStartup(g);
    while (g.state.Year < maxYears) game::PlayYear(g);
  } catch (const game::ProgramEnd&) {
    t.finished = true;
  } catch (const platform::InputClosed&) {
  }
  t.years = g.state.Year;
  t.destroyed = departures.destroyed;
  t.surrendered = departures.surrendered;
  if (t.finished && military::CountActiveCountries(g) == 1)
    t.winner = military::LastActiveCountry(g);
}

std::vector<TournamentGame> PlayTournament(const TournamentOptions& options, std::ostream* progress,
                                           bool liveProgress) {
  std::vector<TournamentGame> games(static_cast<size_t>(std::max(0LL, options.games)));
  const long long total = static_cast<long long>(games.size());
  unsigned jobs = options.jobs > 0 ? static_cast<unsigned>(options.jobs)
                                   : std::max(1U, std::thread::hardware_concurrency());
  jobs = static_cast<unsigned>(std::min<long long>(jobs, std::max(1LL, total)));
  std::atomic<long long> next{0};
  std::atomic<long long> done{0};
  std::mutex mutex;
  std::condition_variable allDone;
  auto work = [&] {
    for (long long i; (i = next++) < total;) {
      TournamentGame& t = games[static_cast<size_t>(i)];
      t = DrawTournamentGame(options, i);
      PlayTournamentGame(t, options.maxYears);
      if (++done == total) {
        const std::lock_guard<std::mutex> lock(mutex);
        allDone.notify_all();
      }
    }
  };
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < jobs; ++j) workers.emplace_back(work);
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (!allDone.wait_for(lock, std::chrono::milliseconds(500), [&] { return done == total; })) {
      if (progress && liveProgress)
        *progress << "\rgames played: " << done << " of " << total << std::flush;
    }
  }
  for (std::thread& w : workers) w.join();
  if (progress) *progress << "\rgames played: " << total << " of " << total << "\n";
  return games;
}

std::string TournamentTable(const TournamentOptions& options,
                            const std::vector<TournamentGame>& games) {
  std::array<Tally, 4> byStrategy{};
  std::array<Tally, 3> byLevel{};
  std::vector<float> plannerSeconds;
  std::array<Tally, kTournamentMaxCountries + 1> byPlace{};
  std::array<Tally, kTournamentMaxCountries + 1> byCount{};
  long long years = 0;
  long long unfinished = 0;
  long long withoutWinner = 0;
  long long destroyed = 0;
  long long surrendered = 0;
  const TournamentGame* longest = nullptr;
  for (const TournamentGame& t : games) {
    for (int row = 1; row <= t.countries; ++row) {
      const auto r = static_cast<size_t>(row);
      const long long won = t.winner == row ? 1 : 0;
      for (Tally* tally : {&byStrategy[static_cast<size_t>(std::clamp(t.strategy[r], 1, 3))],
                           &byPlace[r], &byCount[static_cast<size_t>(t.countries)],
                           &byLevel[static_cast<size_t>(t.level[r])]}) {
        ++tally->entries;
        tally->wins += won;
      }
    }
    plannerSeconds.insert(plannerSeconds.end(), t.plannerSeconds.begin(), t.plannerSeconds.end());
    years += t.years;
    if (!t.finished) ++unfinished;
    if (t.finished && t.winner == 0) ++withoutWinner;
    destroyed += t.destroyed;
    surrendered += t.surrendered;
    if (!longest || t.years > longest->years) longest = &t;
  }
  std::string out;
  char line[160];
  std::snprintf(line, sizeof line, "Tournament of %zu all-computer games, seed %u, %s countries\n",
                games.size(), options.seed,
                options.countries ? std::to_string(*options.countries).c_str() : "2 to 9");
  out += line;
  std::vector<std::pair<std::string, Tally>> rows;
  for (int s = 1; s <= 3; ++s)
    rows.emplace_back(kStrategyNames[s], byStrategy[static_cast<size_t>(s)]);
  AppendTable(out, "Wins by starting strategy", "strategy", rows);
  rows.clear();
  if (!options.levels.empty()) {
    for (size_t k = 0; k < byLevel.size(); ++k)
      rows.emplace_back(game::LevelName(static_cast<game::OpponentLevel>(k)), byLevel[k]);
    AppendTable(out, "Wins by level", "level", rows);
    rows.clear();
  }
  for (int p = 1; p <= kTournamentMaxCountries; ++p)
    rows.emplace_back("country " + std::to_string(p), byPlace[static_cast<size_t>(p)]);
  AppendTable(out, "Wins by place in the set-up (country number)", "place", rows);
  rows.clear();
  for (int n = 2; n <= kTournamentMaxCountries; ++n)
    rows.emplace_back(std::to_string(n) + " in game", byCount[static_cast<size_t>(n)]);
  AppendTable(out, "Wins by country count", "game size", rows);
  out += "\n";
  if (!games.empty()) {
    std::snprintf(line, sizeof line,
                  "Game length: %.1f years on average, longest %d years (game %lld)\n",
                  static_cast<double>(years) / static_cast<double>(games.size()), longest->years,
                  longest->index + 1);
    out += line;
  }
  std::snprintf(line, sizeof line,
                "Countries destroyed: %lld, surrendered: %lld\n"
                "Games with every country gone: %lld; still running after %d years: %lld\n",
                destroyed, surrendered, withoutWinner, options.maxYears, unfinished);
  out += line;
  if (!plannerSeconds.empty()) out += PlannerTimes(plannerSeconds, options.thinkMs);
  return out;
}

std::string TournamentCsv(const std::vector<TournamentGame>& games) {
  std::string out =
      "game,seed,countries,strategies,winner,winner_strategy,years,finished,destroyed,"
      "surrendered\n";
  for (const TournamentGame& t : games) {
    std::string strategies;
    for (int row = 1; row <= t.countries; ++row)
      strategies += std::to_string(t.strategy[static_cast<size_t>(row)]);
    out += std::to_string(t.index + 1) + "," + std::to_string(t.seed) + "," +
           std::to_string(t.countries) + "," + strategies + "," + std::to_string(t.winner) + "," +
           (t.winner ? std::to_string(t.strategy[static_cast<size_t>(t.winner)]) : "") + "," +
           std::to_string(t.years) + "," + (t.finished ? "1" : "0") + "," +
           std::to_string(t.destroyed) + "," + std::to_string(t.surrendered) + "\n";
  }
  return out;
}

int RunTournament(const TournamentOptions& options, std::ostream& out, std::ostream& progress,
                  bool progressIsTerminal) {
  const std::vector<TournamentGame> games = PlayTournament(options, &progress, progressIsTerminal);
  out << TournamentTable(options, games) << std::flush;
  if (options.csv) {
    std::ofstream file(*options.csv, std::ios::binary | std::ios::trunc);
    file << TournamentCsv(games);
    file.close();
    if (!file) {
      progress << "imperial-helm: cannot write " << *options.csv << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace app
