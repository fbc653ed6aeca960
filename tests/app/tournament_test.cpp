// Tournament mode: the same seed gives the same games and the same table
// whatever the number of workers, and the table adds up.
#include "app/tournament.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

app::TournamentOptions Options(long long games, int jobs) {
  app::TournamentOptions options;
  options.games = games;
  options.jobs = jobs;
  options.seed = 7;
  return options;
}

TEST(Tournament, TheSameSeedGivesTheSameTableAndRowsWhateverTheWorkers) {
  const app::TournamentOptions one = Options(24, 1);
  const app::TournamentOptions four = Options(24, 4);
  const auto a = app::PlayTournament(one, nullptr);
  const auto b = app::PlayTournament(four, nullptr);
  EXPECT_EQ(app::TournamentCsv(a), app::TournamentCsv(b));
  EXPECT_EQ(app::TournamentTable(one, a), app::TournamentTable(four, b));
  app::TournamentOptions other = one;
  other.seed = 8;
  EXPECT_NE(app::TournamentCsv(app::PlayTournament(other, nullptr)), app::TournamentCsv(a));
}

TEST(Tournament, SetUpsAreDrawnWithinTheGamesRangesAndVary) {
  const app::TournamentOptions options = Options(400, 1);
  std::set<int> counts;
  std::set<int> strategies;
  std::set<uint32_t> seeds;
  for (long long i = 0; i < options.games; ++i) {
    const app::TournamentGame t = app::DrawTournamentGame(options, i);
    ASSERT_GE(t.countries, 2);
    ASSERT_LE(t.countries, 9);
    counts.insert(t.countries);
    seeds.insert(t.seed);
    for (int row = 1; row <= t.countries; ++row) strategies.insert(t.strategy[size_t(row)]);
  }
  EXPECT_EQ(counts.size(), 8u);
  EXPECT_EQ(strategies, (std::set<int>{1, 2, 3}));
  EXPECT_GT(seeds.size(), 390u);
}

TEST(Tournament, FixedCountriesAndStrategiesAreKept) {
  app::TournamentOptions options = Options(3, 2);
  options.countries = 4;
  options.strategies = {3};
  for (const app::TournamentGame& t : app::PlayTournament(options, nullptr)) {
    EXPECT_EQ(t.countries, 4);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(t.strategy[size_t(row)], 3);
  }
  options.strategies = {1, 2, 3, 1};
  const app::TournamentGame t = app::DrawTournamentGame(options, 0);
  EXPECT_EQ((std::array{t.strategy[1], t.strategy[2], t.strategy[3], t.strategy[4]}),
            (std::array{1, 2, 3, 1}));
}

TEST(Tournament, EveryFinishedGameAccountsForEachCountry) {
  app::TournamentOptions options = Options(30, 0);
  options.countries = 3;
  const auto games = app::PlayTournament(options, nullptr);
  int finished = 0;
  for (const app::TournamentGame& t : games) {
    if (!t.finished) {
      EXPECT_EQ(t.years, options.maxYears);
      EXPECT_EQ(t.winner, 0);
      continue;
    }
    ++finished;
    EXPECT_GT(t.years, 0);
    EXPECT_EQ(t.destroyed + t.surrendered + (t.winner ? 1 : 0), t.countries) << "game " << t.index;
  }
  EXPECT_GT(finished, 0);
  const std::string table = app::TournamentTable(options, games);
  EXPECT_NE(table.find("Wins by starting strategy"), std::string::npos);
  EXPECT_NE(table.find("3 in game"), std::string::npos);
  EXPECT_EQ(table.find("2 in game"), std::string::npos);
}

}  // namespace
