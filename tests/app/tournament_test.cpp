// Tournament mode: the same seed gives the same games and the same table
// whatever the number of workers, and the table adds up.
#include "app/tournament.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <vector>

namespace {

// Every game of a tournament as it was passed on, and its run.
struct Played {
  std::vector<app::TournamentGame> games;
  app::TournamentRun run;
  // The header and then one row for each game passed on, in one string, so that comparing two runs
  // checks the order of the rows as well as their content.
  std::string csv;
};

// The callback appends to played without a lock, so it relies on PlayTournament making these calls
// one at a time, however many workers there are.
Played Play(const app::TournamentOptions& options, const std::atomic<bool>* stop = nullptr) {
  Played played;
  played.csv = app::TournamentCsvHeader();
  played.run = app::PlayTournament(
      options,
      [&played](const app::TournamentGame& t) {
        played.games.push_back(t);
        played.csv += app::TournamentCsvRow(t);
      },
      nullptr, false, stop);
  return played;
}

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
  const Played a = Play(one);
  const Played b = Play(four);
  EXPECT_EQ(a.csv, b.csv);
  EXPECT_EQ(app::TournamentTable(one, a.run.totals), app::TournamentTable(four, b.run.totals));
  // Passed on in the order of the games, every one of them.
  ASSERT_EQ(b.games.size(), 24u);
  for (size_t i = 0; i < b.games.size(); ++i)
    EXPECT_EQ(b.games[i].index, static_cast<long long>(i));
  EXPECT_FALSE(b.run.stopped);
  // A seed that was ignored would pass the checks above too, so another seed must change the rows.
  app::TournamentOptions other = one;
  other.seed = 8;
  EXPECT_NE(Play(other).csv, a.csv);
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
  // From 2 to 9 countries there are 8 possible counts, and the 400 draws must show them all.
  EXPECT_EQ(counts.size(), 8u);
  EXPECT_EQ(strategies, (std::set<int>{1, 2, 3}));
  // Two games may draw the same 32-bit seed by chance, so a few repeats among the 400 are allowed.
  EXPECT_GT(seeds.size(), 390u);
}

TEST(Tournament, FixedCountriesAndStrategiesAreKept) {
  app::TournamentOptions options = Options(3, 2);
  options.countries = 4;
  options.strategies = {3};
  for (const app::TournamentGame& t : Play(options).games) {
    EXPECT_EQ(t.countries, 4);
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(t.strategy[size_t(row)], 3);
  }
  // With one entry for each country, the first goes to row 1, the second to row 2 and so on.
  options.strategies = {1, 2, 3, 1};
  const app::TournamentGame t = app::DrawTournamentGame(options, 0);
  EXPECT_EQ((std::array{t.strategy[1], t.strategy[2], t.strategy[3], t.strategy[4]}),
            (std::array{1, 2, 3, 1}));
}

TEST(Tournament, EveryFinishedGameAccountsForEachCountry) {
  app::TournamentOptions options = Options(30, 0);
  options.countries = 3;
  const Played played = Play(options);
  int finished = 0;
  for (const app::TournamentGame& t : played.games) {
    // A game that reaches the limit of years has no winner, which is written as 0.
    if (!t.finished) {
      EXPECT_EQ(t.years, options.maxYears);
      EXPECT_EQ(t.winner, 0);
      continue;
    }
    ++finished;
    EXPECT_GT(t.years, 0);
    // With three countries, one destroyed, one surrendered and a winner add up to 3; without a
    // winner all three must be destroyed or surrendered.
    EXPECT_EQ(t.destroyed + t.surrendered + (t.winner ? 1 : 0), t.countries) << "game " << t.index;
  }
  // If no game finished, the sums above would not have been checked at all.
  EXPECT_GT(finished, 0);
  const std::string table = app::TournamentTable(options, played.run.totals);
  EXPECT_NE(table.find("Wins by starting strategy"), std::string::npos);
  EXPECT_NE(table.find("3 in game"), std::string::npos);
  EXPECT_EQ(table.find("2 in game"), std::string::npos);
}

// The largest tournament the options take starts at once and holds only the
// games in play: nothing is set aside for the games to come. Stopped, it
// gives the totals of the games finished, passed on in order.
TEST(Tournament, TheLargestTournamentStartsAtOnceAndStopsWithTheGamesFinished) {
  app::TournamentOptions options = Options(100000000, 2);
  options.countries = 2;
  std::atomic<bool> stop{false};
  std::vector<long long> indices;
  const app::TournamentRun run = app::PlayTournament(
      options,
      [&](const app::TournamentGame& t) {
        indices.push_back(t.index);
        // Games already in play may still finish and be passed on after this, so the later checks
        // ask for at least 10 games and not exactly 10.
        if (indices.size() == 10) stop = true;
      },
      nullptr, false, &stop);
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.totals.games, static_cast<long long>(indices.size()));
  ASSERT_GE(indices.size(), 10u);
  EXPECT_LT(indices.size(), 1000u);
  EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
  // A sorted list could still have gaps, so the first ten must be games 0 to 9.
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(indices[i], static_cast<long long>(i));
  const std::string table = app::TournamentTable(options, run.totals, true);
  // Searching backwards from position 0 can match only at the very start, so the table must begin
  // with this heading.
  EXPECT_EQ(table.rfind("Tournament stopped: a partial table of the " +
                            std::to_string(run.totals.games) + " of 100000000 all-computer games",
                        0),
            0u)
      << table;
}

}  // namespace
