// The search that made the tuned level's table (src/ai/tuned_parameters.cpp):
// a (1+1) evolution strategy over the named constants of the computer
// countries' rules. A candidate is scored by a tournament on fixed seeds: a
// country playing the candidate against classic countries (random starting
// strategies), its seat moved on every game. The same arguments give the same
// table. It never runs in CI: a search takes minutes.
//
//   build/tune_opponents [--iterations=N] [--games=G] [--duel-games=D] [--countries=C]
//                        [--seed=S] [--jobs=J] [--check-seed=S2]
//
// Prints every improvement and, at the end, the table as C++ lines and its
// win share on the check seed (games the search never saw).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/tournament.hpp"

namespace {

struct Settings {
  int iterations = 300;
  long long games = 900;
  long long duelGames = 0;  // two-country games added to the score
  int countries = 9;
  uint32_t seed = 1;
  uint32_t checkSeed = 1000;
  int jobs = 0;
};

Settings ReadSettings(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const long long value = eq == std::string_view::npos ? 0 : std::atoll(argv[i] + eq + 1);
    if (name == "--iterations")
      s.iterations = static_cast<int>(value);
    else if (name == "--games")
      s.games = value;
    else if (name == "--duel-games")
      s.duelGames = value;
    else if (name == "--countries")
      s.countries = static_cast<int>(value);
    else if (name == "--seed")
      s.seed = static_cast<uint32_t>(value);
    else if (name == "--check-seed")
      s.checkSeed = static_cast<uint32_t>(value);
    else if (name == "--jobs")
      s.jobs = static_cast<int>(value);
    else {
      std::fprintf(stderr, "tune_opponents: unknown argument %s\n", argv[i]);
      std::exit(2);
    }
  }
  if (s.iterations < 0 || s.games < 1 || s.duelGames < 0 || s.countries < 2 || s.countries > 9) {
    std::fprintf(stderr, "tune_opponents: bad settings\n");
    std::exit(2);
  }
  return s;
}

// The win share of a country playing `p` against classic countries.
double WinShareIn(const game::PolicyParameters& p, const Settings& s, uint32_t seed,
                  long long games, int countries) {
  app::TournamentOptions options;
  options.games = games;
  options.countries = countries;
  options.seed = seed;
  options.jobs = s.jobs;
  options.tuned = &p;
  options.levels.assign(static_cast<size_t>(countries), game::OpponentLevel::kClassic);
  options.levels[0] = game::OpponentLevel::kTuned;
  long long wins = 0;
  for (const app::TournamentGame& t : app::PlayTournament(options, nullptr))
    if (t.winner > 0 && t.level[static_cast<size_t>(t.winner)] == game::OpponentLevel::kTuned)
      ++wins;
  return static_cast<double>(wins) / static_cast<double>(games);
}

// The score: the win share in games of --countries countries, and with
// --duel-games the mean of that and the win share in two-country games.
double WinShare(const game::PolicyParameters& p, const Settings& s, uint32_t seed) {
  const double share = WinShareIn(p, s, seed, s.games, s.countries);
  if (s.duelGames == 0) return share;
  return (share + WinShareIn(p, s, seed, s.duelGames, 2)) / 2;
}

// Each constant as a point of [0, 1] within its range, and back.
std::vector<double> Encode(const game::PolicyParameters& p) {
  std::vector<double> x;
  for (const game::ParameterInfo& info : game::ParameterTable())
    x.push_back((p.*info.field - info.low) / (info.high - info.low));
  return x;
}

game::PolicyParameters Decode(const std::vector<double>& x) {
  game::PolicyParameters p;
  const auto& table = game::ParameterTable();
  for (size_t k = 0; k < table.size(); ++k)
    p.*table[k].field = table[k].low + std::clamp(x[k], 0.0, 1.0) * (table[k].high - table[k].low);
  return game::Affordable(p);
}

void PrintTable(const game::PolicyParameters& p) {
  for (const game::ParameterInfo& info : game::ParameterTable())
    std::printf("    p.%s = %.17g;\n", info.name, p.*info.field);
}

}  // namespace

int main(int argc, char** argv) {
  const Settings s = ReadSettings(argc, argv);
  std::mt19937 random(s.seed);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform;
  // The search starts from the classic constants, whose score is the mark to beat.
  std::vector<double> best = Encode(game::PolicyParameters{});
  double bestScore = WinShare(Decode(best), s, s.seed);
  std::printf("start: classic constants win %.4f\n", bestScore);
  double step = 0.15;
  const double mutateShare = 0.2;
  for (int i = 1; i <= s.iterations; ++i) {
    std::vector<double> trial = best;
    bool changed = false;
    while (!changed)
      for (double& v : trial)
        if (uniform(random) < mutateShare) {
          v = std::clamp(v + step * normal(random), 0.0, 1.0);
          changed = true;
        }
    const double score = WinShare(Decode(trial), s, s.seed);
    // The one-fifth rule: wider steps while they succeed, narrower when not.
    if (score >= bestScore) {
      if (score > bestScore) std::printf("iteration %d: %.4f (step %.3f)\n", i, score, step);
      best = trial;
      bestScore = score;
      step = std::min(0.5, step * 1.5);
    } else {
      step = std::max(0.01, step * std::pow(1.5, -0.25));
    }
    std::fflush(stdout);
  }
  const game::PolicyParameters table = Decode(best);
  std::printf(
      "\nsearch seed %u, %lld games of %d countries and %lld duels a score, %d iterations: %.4f\n",
      s.seed, s.games, s.countries, s.duelGames, s.iterations, bestScore);
  std::printf("check seed %u: tuned %.4f, classic %.4f\n\n", s.checkSeed,
              WinShare(table, s, s.checkSeed), WinShare(game::PolicyParameters{}, s, s.checkSeed));
  PrintTable(table);
  return 0;
}
