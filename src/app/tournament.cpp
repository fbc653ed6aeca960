#include "app/tournament.hpp"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "app/file_checks.hpp"
#include "app/line_file.hpp"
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

bool PlayTournamentGame(TournamentGame& t, int maxYears, const std::atomic<bool>* stop) {
  platform::ScriptedPlatform platform;
  TypeSetUp(platform, t);
  long long keys = 0;
  bool givenUp = false;
  const long long keyLimit = kKeysPerYear * (maxYears + 1);
  platform.autoResponder = [&keys, &givenUp, keyLimit,
                            stop](const platform::Frame&) -> std::optional<platform::Key> {
    if (stop != nullptr && *stop) givenUp = true;
    if (givenUp || ++keys > keyLimit) return std::nullopt;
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
  return !givenUp;
}

TournamentRun PlayTournament(const TournamentOptions& options, const FinishedGame& finished,
                             std::ostream* progress, bool liveProgress,
                             const std::atomic<bool>* stop) {
  const long long total = std::max(0LL, options.games);
  unsigned jobs = options.jobs > 0 ? static_cast<unsigned>(options.jobs)
                                   : std::max(1U, std::thread::hardware_concurrency());
  jobs = static_cast<unsigned>(std::min<long long>(jobs, std::max(1LL, total)));
  // Games finished ahead of an earlier one wait here for it, so that they
  // are passed on in order; workers that get too far ahead wait too, which
  // bounds what is held whatever the number of games.
  const long long ahead = 64LL * jobs;
  std::mutex mutex;
  std::condition_variable changed;
  std::map<long long, TournamentGame> waiting;
  long long next = 0;      // the next game to play
  long long passedOn = 0;  // every game before it has been passed on
  long long done = 0;      // games finished
  bool stopping = false;
  TournamentRun run;
  auto passOn = [&](const TournamentGame& t) {
    run.totals.Add(t);
    if (finished) finished(t);
  };
  auto work = [&] {
    for (;;) {
      long long i = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stopping || next >= total || next - passedOn < ahead; });
        if (stopping || next >= total) return;
        i = next++;
      }
      TournamentGame t = DrawTournamentGame(options, i);
      const bool played = PlayTournamentGame(t, options.maxYears, stop);
      const std::lock_guard<std::mutex> lock(mutex);
      if (!played) return;
      ++done;
      waiting.emplace(i, t);
      for (auto first = waiting.begin(); first != waiting.end() && first->first == passedOn;
           first = waiting.erase(first), ++passedOn)
        passOn(first->second);
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < jobs; ++j) workers.emplace_back(work);
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Woken by the workers, and every tenth of a second to look for a Ctrl+C.
    auto last = std::chrono::steady_clock::now();
    while (done < total && !stopping) {
      changed.wait_for(lock, std::chrono::milliseconds(100));
      if (stop != nullptr && *stop) {
        stopping = true;
        changed.notify_all();
      }
      const auto now = std::chrono::steady_clock::now();
      if (progress && liveProgress && now - last >= std::chrono::milliseconds(500)) {
        *progress << "\rgames played: " << done << " of " << total << std::flush;
        last = now;
      }
    }
  }
  for (std::thread& w : workers) w.join();
  // Stopped: the games finished after one still in play go on too, in order.
  for (const auto& [index, t] : waiting) passOn(t);
  run.stopped = done < total;
  if (progress)
    *progress << "\rgames played: " << done << " of " << total << (run.stopped ? " (stopped)" : "")
              << "\n"
              << std::flush;
  return run;
}

namespace {

// Set by Ctrl+C during a tournament; a second Ctrl+C ends the program at once.
std::atomic<bool> interrupted{false};

extern "C" void NoteInterrupt(int) {
  interrupted = true;
}

// Ctrl+C stops the tournament while this lives.
class InterruptStops {
 public:
  InterruptStops() {
    interrupted = false;
    // A tournament started with Ctrl+C ignored (in the background of a
    // script, under nohup) keeps ignoring it, as the one who started it asked.
    sigaction(SIGINT, nullptr, &previous_);
    if (previous_.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
  }
  ~InterruptStops() { sigaction(SIGINT, &previous_, nullptr); }
  InterruptStops(const InterruptStops&) = delete;
  InterruptStops& operator=(const InterruptStops&) = delete;

 private:
  struct sigaction previous_ {};
};

}  // namespace

int RunTournament(const TournamentOptions& options, std::ostream& out, std::ostream& progress,
                  bool progressIsTerminal) {
  // The CSV file is made before the first game, and never over another file.
  std::unique_ptr<LineFile> csv;
  if (options.csv) {
    const int fd = CreateNewFile(*options.csv);
    if (fd < 0) {
      progress << "imperial-helm: "
               << (errno == EEXIST
                       ? "'" + *options.csv + "' exists already; --csv never replaces a file"
                       : "cannot create '" + *options.csv + "': " + std::strerror(errno))
               << "\n";
      return 2;
    }
    csv = std::make_unique<LineFile>(fd);
    csv->Write(TournamentCsvHeader());
  }
  const InterruptStops interrupts;
  const TournamentRun run = PlayTournament(
      options,
      [&csv](const TournamentGame& t) {
        if (csv) csv->Write(TournamentCsvRow(t));
      },
      &progress, progressIsTerminal, &interrupted);
  out << TournamentTable(options, run.totals, run.stopped) << std::flush;
  if (csv && csv->failed()) {
    progress << "imperial-helm: '" << *options.csv
             << "' could not be written in full: it holds the rows of the games before\n";
    return 1;
  }
  return run.stopped ? kTournamentStopped : 0;
}

}  // namespace app
