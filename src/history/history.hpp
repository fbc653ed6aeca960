// The game's history: for every country and every year, the figures of the
// year summary and the army table, kept from the year observer. A game
// begins its history where it begins: a new game at year 0 with its
// starting figures, a restored game at the year it was saved in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/state.hpp"

namespace history {

enum class Figure { kLand, kPopulation, kGnpPerCapita, kTreasury, kArmyUnits, kSoldiers, kCredit };
inline constexpr int kFigureCount = 7;

struct CountryYear {
  // By Figure. The population is the year summary's: civilians and soldiers.
  std::array<double, kFigureCount> figures{};
  bool inGame = false;
};

struct YearFigures {
  int year = 0;
  std::array<CountryYear, game::kRows> countries{};  // rows 1 to the country count
};

// The seed a game was started from, so that the games in one history file
// can be told apart: drawn from the time of day, or given (--seed, a replay
// of a game that was given one).
struct GameSeed {
  uint32_t seed = 0;
  bool drawn = false;
};

class History {
 public:
  // Forgets everything and notes the game as it begins.
  void Begin(const game::Game& game, GameSeed seed = {});
  // Notes the game as a year has closed.
  void Add(const game::Game& game);

  const std::vector<YearFigures>& years() const { return years_; }
  int countryCount() const { return countryCount_; }
  GameSeed seed() const { return seed_; }
  const std::string& name(int row) const { return names_[static_cast<size_t>(row)]; }

 private:
  std::vector<YearFigures> years_;
  int countryCount_ = 0;
  GameSeed seed_;
  std::array<std::string, game::kRows> names_{};
};

double FigureOf(const CountryYear& country, Figure figure);

// The history as CSV: a header row, then one row per country for a year,
// each beginning with the game's seed.
std::string CsvHeader();
std::string CsvRows(const History& history, const YearFigures& year);

}  // namespace history
