// Tournament mode: many all-computer games played headless on the scripted
// platform, on worker threads, and a table of which starting strategies,
// places and country counts win. The same seed gives the same table whatever
// the number of workers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/opponents.hpp"

namespace app {

inline constexpr int kTournamentMaxCountries = 9;

struct TournamentOptions {
  long long games = 0;
  std::optional<int> countries;  // 2 to 9; drawn for each game when not given
  // Starting strategies as the set-up dialogue takes them (1 defensive,
  // 2 regular, 3 aggressive): one for every country, or one per country.
  // Drawn for each country when empty.
  std::vector<int> strategies;
  int jobs = 0;  // worker threads; 0 means one per core
  uint32_t seed = 1;
  std::optional<std::string> csv;  // one row per game
  int maxYears = 200;              // a game still running then has no winner
  // Levels of the countries: one for all, or one per country, moved one seat
  // on in every game so that each level plays from every place. Empty: classic.
  std::vector<game::OpponentLevel> levels;
  int thinkMs = game::Opponents{}.thinkMs;
  const game::PolicyParameters* tuned = nullptr;  // in place of the tuned table
};

// What one game of a tournament came to.
struct TournamentGame {
  long long index = 0;
  uint32_t seed = 0;  // the game's own random seed
  int countries = 0;
  std::array<int, kTournamentMaxCountries + 1> strategy{};  // 1 to 3 for rows 1 to N
  std::array<game::OpponentLevel, kTournamentMaxCountries + 1> level{};
  int thinkMs = 0;
  const game::PolicyParameters* tuned = nullptr;
  std::vector<float> plannerSeconds;  // how long each planner turn thought
  int winner = 0;                     // the winning country, 0 when none
  int years = 0;
  bool finished = false;  // ended with a winner or with every country gone
  int destroyed = 0;
  int surrendered = 0;
};

// A win count: countries that took part, and how many of them won.
struct Tally {
  long long entries = 0;
  long long wins = 0;
};

// The running totals the table is made of: the same whatever the order the
// games are added in, and no larger for a million games than for one.
struct TournamentTotals {
  void Add(const TournamentGame& game);
  long long games = 0;
  std::array<Tally, 4> byStrategy{};  // 1 to 3
  std::array<Tally, 3> byLevel{};     // by OpponentLevel
  // How long each planner turn thought: one value a planner turn, so this
  // alone grows with the games, and only with planners in the field.
  std::vector<float> plannerSeconds;
  std::array<Tally, kTournamentMaxCountries + 1> byPlace{};  // 1 to 9
  std::array<Tally, kTournamentMaxCountries + 1> byCount{};  // 2 to 9
  long long years = 0;
  long long unfinished = 0;
  long long withoutWinner = 0;
  long long destroyed = 0;
  long long surrendered = 0;
  int longestYears = -1;        // of the longest game, the first of them
  long long longestIndex = -1;  // which game that was
};

struct TournamentRun {
  TournamentTotals totals;
  bool stopped = false;  // interrupted: the totals hold the games finished before
};

// The set-up of game `index`, drawn from the tournament seed alone.
TournamentGame DrawTournamentGame(const TournamentOptions& options, long long index);
// Plays the game the set-up describes and fills in its outcome; false when
// it was given up because stop was set (the outcome is then no game's).
bool PlayTournamentGame(TournamentGame& game, int maxYears,
                        const std::atomic<bool>* stop = nullptr);

// Each game as it finishes, in the order of the games.
using FinishedGame = std::function<void(const TournamentGame&)>;

// Plays every game on the workers, until stop is set (a Ctrl+C): the games
// in play then are given up, and those finished are passed on, in order.
// Progress goes to `progress` when given: a line rewritten twice a second
// when it is live (a terminal), and the closing count.
TournamentRun PlayTournament(const TournamentOptions& options, const FinishedGame& finished,
                             std::ostream* progress, bool liveProgress = false,
                             const std::atomic<bool>* stop = nullptr);

// partial: the tournament was stopped before its last game.
std::string TournamentTable(const TournamentOptions& options, const TournamentTotals& totals,
                            bool partial = false);
std::string TournamentCsvHeader();
std::string TournamentCsvRow(const TournamentGame& game);

// The exit status of a tournament stopped with Ctrl+C.
inline constexpr int kTournamentStopped = 130;

// The whole mode: checks the CSV file, plays, writes each game's row as it
// finishes, prints the table; the exit status (2: the CSV file cannot be
// created; 1: it could not be written in full).
int RunTournament(const TournamentOptions& options, std::ostream& out, std::ostream& progress,
                  bool progressIsTerminal);

}  // namespace app
