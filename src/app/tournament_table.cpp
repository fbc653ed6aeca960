// The tournament's running totals, its table and its CSV rows.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/tournament.hpp"

namespace app {

namespace {

// Indexed by the strategy number itself; the empty entry at 0 keeps 1 to 3 in line.
const char* const kStrategyNames[] = {"", "Defensive", "Regular", "Aggressive"};

// The 95 % Wilson score interval of a win rate, in per cent.
std::pair<double, double> WilsonInterval(const Tally& t) {
  // With no entries the divisions by n below would give NaN.
  if (t.entries == 0) return {0, 0};
  const double n = static_cast<double>(t.entries);
  const double p = static_cast<double>(t.wins) / n;
  const double z = 1.96;
  // The centre is drawn from p towards one half, the more so the fewer the entries. With 1 win in
  // 4, p is 0.25, the centre about 0.372 and the half width about 0.327, which gives 4.56 % to
  // 69.94 %.
  const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
  // At no wins or all wins a bound falls on 0 or 1 exactly, and rounding could carry it just past.
  return {100 * std::max(0.0, centre - half), 100 * std::min(1.0, centre + half)};
}

void AppendRow(std::string& out, const std::string& label, const Tally& t) {
  const auto [low, high] = WilsonInterval(t);
  const double rate =
      t.entries ? 100.0 * static_cast<double>(t.wins) / static_cast<double>(t.entries) : 0;
  char line[128];
  // The widths match the heading in AppendTable: the rate's 8 places and its " %" fill the
  // heading's 10. A label over 12 characters is not cut and pushes its row to the right.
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
  // Rows nobody played in are left out: with 4 countries in every game, the places stop at
  // "country 4" and the sizes show only "4 in game".
  for (const auto& [label, tally] : rows)
    if (tally.entries > 0) AppendRow(out, label, tally);
}

// The planner's thinking as measured: it keeps to a number of play-outs, and
// this is what they took on this machine.
std::string PlannerTimes(std::vector<float> seconds, int thinkMs) {
  // Sorts its own copy, so the totals stay as they were. There must be at least one value, for
  // size() - 1 and back() below.
  std::sort(seconds.begin(), seconds.end());
  // Picks a measured value and never averages two: of 10 values, 0.5 takes index 5 and 0.99 takes
  // index 9.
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

// Each country is one entry in each of the four tallies, so a game of 5 adds 5 entries and at most
// one win to its size. If all such games have a winner, that row shows 20 %.
void TournamentTotals::Add(const TournamentGame& t) {
  ++games;
  for (int row = 1; row <= t.countries; ++row) {
    const auto r = static_cast<size_t>(row);
    // Rows start at 1, so a winner of 0 gives nobody the win.
    const long long won = t.winner == row ? 1 : 0;
    // A strategy outside 1 to 3 counts as the nearest of them, while the level is used as an index
    // as it stands.
    for (Tally* tally :
         {&byStrategy[static_cast<size_t>(std::clamp(t.strategy[r], 1, 3))], &byPlace[r],
          &byCount[static_cast<size_t>(t.countries)], &byLevel[static_cast<size_t>(t.level[r])]}) {
      ++tally->entries;
      tally->wins += won;
    }
  }
  // The order of these values depends on the order of the games, but PlannerTimes sorts them
  // before it reads any.
  plannerSeconds.insert(plannerSeconds.end(), t.plannerSeconds.begin(), t.plannerSeconds.end());
  years += t.years;
  if (!t.finished) ++unfinished;
  // A game cut off at the year limit counts as unfinished only, so the two counts never overlap.
  if (t.finished && t.winner == 0) ++withoutWinner;
  destroyed += t.destroyed;
  surrendered += t.surrendered;
  // Of games equally long, the first is named, whatever order they came in.
  if (t.years > longestYears || (t.years == longestYears && t.index < longestIndex)) {
    // Both change together. The starting -1 lets even a game of 0 years become the longest.
    longestYears = t.years;
    longestIndex = t.index;
  }
}

std::string TournamentTable(const TournamentOptions& options, const TournamentTotals& totals,
                            bool partial) {
  std::string out;
  char line[200];
  const std::string countries =
      options.countries ? std::to_string(*options.countries) : std::string("2 to 9");
  if (partial) {
    std::snprintf(line, sizeof line,
                  "Tournament stopped: a partial table of the %lld of %lld all-computer games "
                  "finished, seed %u, %s countries\n",
                  totals.games, options.games, options.seed, countries.c_str());
  } else {
    std::snprintf(line, sizeof line,
                  "Tournament of %lld all-computer games, seed %u, %s countries\n", totals.games,
                  options.seed, countries.c_str());
  }
  out += line;
  std::vector<std::pair<std::string, Tally>> rows;
  for (int s = 1; s <= 3; ++s)
    rows.emplace_back(kStrategyNames[s], totals.byStrategy[static_cast<size_t>(s)]);
  AppendTable(out, "Wins by starting strategy", "strategy", rows);
  rows.clear();
  if (!options.levels.empty()) {
    // The position in byLevel is the level's enum value, the same one Add indexes by.
    for (size_t k = 0; k < totals.byLevel.size(); ++k)
      rows.emplace_back(game::LevelName(static_cast<game::OpponentLevel>(k)), totals.byLevel[k]);
    AppendTable(out, "Wins by level", "level", rows);
    rows.clear();
  }
  for (int p = 1; p <= kTournamentMaxCountries; ++p)
    rows.emplace_back("country " + std::to_string(p), totals.byPlace[static_cast<size_t>(p)]);
  AppendTable(out, "Wins by place in the set-up (country number)", "place", rows);
  rows.clear();
  for (int n = 2; n <= kTournamentMaxCountries; ++n)
    rows.emplace_back(std::to_string(n) + " in game", totals.byCount[static_cast<size_t>(n)]);
  AppendTable(out, "Wins by country count", "game size", rows);
  out += "\n";
  // A tournament stopped before its first game finished has no average and no longest game.
  if (totals.games > 0) {
    // Games are indexed from 0 but shown from 1, as in the CSV rows.
    std::snprintf(line, sizeof line,
                  "Game length: %.1f years on average, longest %d years (game %lld)\n",
                  static_cast<double>(totals.years) / static_cast<double>(totals.games),
                  totals.longestYears, totals.longestIndex + 1);
    out += line;
  }
  std::snprintf(line, sizeof line,
                "Countries destroyed: %lld, surrendered: %lld\n"
                "Games with every country gone: %lld; still running after %d years: %lld\n",
                totals.destroyed, totals.surrendered, totals.withoutWinner, options.maxYears,
                totals.unfinished);
  out += line;
  if (!totals.plannerSeconds.empty()) out += PlannerTimes(totals.plannerSeconds, options.thinkMs);
  return out;
}

// The columns must stay in the order TournamentCsvRow writes them.
std::string TournamentCsvHeader() {
  return "game,seed,countries,strategies,winner,winner_strategy,years,finished,destroyed,"
         "surrendered\n";
}

std::string TournamentCsvRow(const TournamentGame& t) {
  // One digit a country with no separator: strategies 1, 3 and 2 become "132" in a single field.
  std::string strategies;
  for (int row = 1; row <= t.countries; ++row)
    strategies += std::to_string(t.strategy[static_cast<size_t>(row)]);
  // Without a winner the winner_strategy field is empty but keeps its comma, so the later columns
  // stay in place.
  return std::to_string(t.index + 1) + "," + std::to_string(t.seed) + "," +
         std::to_string(t.countries) + "," + strategies + "," + std::to_string(t.winner) + "," +
         (t.winner ? std::to_string(t.strategy[static_cast<size_t>(t.winner)]) : "") + "," +
         std::to_string(t.years) + "," + (t.finished ? "1" : "0") + "," +
         std::to_string(t.destroyed) + "," + std::to_string(t.surrendered) + "\n";
}

}  // namespace app
