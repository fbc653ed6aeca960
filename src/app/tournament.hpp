// Tournament mode: many all-computer games played headless on the scripted
// platform, on worker threads, and a table of which starting strategies,
// places and country counts win. The same seed gives the same table whatever
// the number of workers.
#pragma once

#include <array>
#include <cstdint>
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

// The set-up of game `index`, drawn from the tournament seed alone.
TournamentGame DrawTournamentGame(const TournamentOptions& options, long long index);
// Plays the game the set-up describes and fills in its outcome.
void PlayTournamentGame(TournamentGame& game, int maxYears);
// Plays every game on the workers. Progress goes to `progress` when given:
// a line rewritten twice a second when it is live (a terminal), else only the
// closing count.
std::vector<TournamentGame> PlayTournament(const TournamentOptions& options, std::ostream* progress,
                                           bool liveProgress = false);

std::string TournamentTable(const TournamentOptions& options,
                            const std::vector<TournamentGame>& games);
std::string TournamentCsv(const std::vector<TournamentGame>& games);

// The whole mode: plays, prints the table, writes the CSV; the exit status.
int RunTournament(const TournamentOptions& options, std::ostream& out, std::ostream& progress,
                  bool progressIsTerminal);

}  // namespace app
