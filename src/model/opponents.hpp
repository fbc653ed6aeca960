// How the computer countries of a game play: the level of each, the
// constants of their decision rules, and what the planner needs to think.
// Not part of the saved game; a recording holds the levels as an option.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr int kOpponentRows = 10;  // rows 0 to 9, as the country table

enum class OpponentLevel : uint8_t {
  kClassic = 0,  // the game's own rules with their own constants
  kTuned = 1,    // the same rules with the tuned constants
  kPlanner = 2,  // plays candidate plans out and takes the best
};

std::string_view LevelName(OpponentLevel level);
std::optional<OpponentLevel> LevelNamed(std::string_view name);

// The constants of the computer countries' decision rules. Each is used in
// the same expression as the classic rule writes it (a divisor stays a
// divisor), so the classic table gives the classic game to the last bit.
struct PolicyParameters {
  // Loan and tax rates.
  double reservePerHead = 1000;      // the treasury kept per inhabitant
  double largeSurplusPerHead = 250;  // a surplus above this repays and cuts taxes
  double taxCutAbove = 27;           // corporate and income tax above it fall
  double taxCut = 3;
  double minorTaxCut = 1;  // sales tax and import duty
  double salesTaxFloor = 10;
  double taxRiseBase = 1;  // RandomUpTo(3) + this for a loan
  double taxCeiling = 40;  // rates above it are set to it + 1
  // Food.
  double worldBuyPrice = 150;    // + RandomUpTo(10): the dearest price bought at
  double buyBuffer = 50000;      // units bought beyond the need
  double offerAbove = 3;         // offer when holding more than this times the need
  double offerDivisor = 4;       // the share of the food offered: 1 / this
  double offerKeep = 0.75;       // the share kept
  double offerPriceBase = 275;   // + RandomUpTo(50)
  double cheapBuyPrice = 110;    // aggressive countries buy more below it
  double distributeShare = 1.5;  // food given out, times the need
  // Army spending.
  double armyRichShare = static_cast<double>(0.1f);
  double armyAboveMinimumBase = static_cast<double>(0.9f);
  double armyServicesShare = static_cast<double>(0.75f);
  double armyLowShare = static_cast<double>(0.6f);
  double armyHighShare = static_cast<double>(0.2f);
  double defensiveArmyCut = static_cast<double>(0.94f);
  // Government services.
  double servicesLowShare = static_cast<double>(0.7f);
  double servicesMidShare = static_cast<double>(0.5f);
  double servicesMidSpend = static_cast<double>(0.58f);
  double servicesTarget = static_cast<double>(1.1f);
  // Equipment fund, research and defence.
  double fundPerStrategyDivisor = 6;  // the fund is (s / this + fundBase) x T
  double fundBase = static_cast<double>(0.6f);
  double defensiveDefenseDivisor = 4;
  double defensiveKeep = static_cast<double>(0.8f);
  double regularDefenseDivisor = 5;
  double regularResearchDivisor = 2;
  double regularKeep = static_cast<double>(0.7f);
  double aggressiveDefenseShare = static_cast<double>(0.1f);
  double aggressiveResearchFactor = 2;
  double aggressiveKeep = static_cast<double>(0.7f);
  // Industry subsidies.
  double otherIndustryBase = 50;  // + RandomUpTo(6) per cent of T
  double defenseIndustryShare = static_cast<double>(0.45f);
  // Attack orders.
  double warWeather = 60;
  double bigArmy = 450;  // + RandomUpTo(100)
  double smallArmy = 200;
  double firstYearBase = 10;
  double firstYearAggressive = 20;
  double strongestChanceBase = 5;  // 2 x s + this against RandomUpTo(10)
  double strongestShareBase = static_cast<double>(0.6f);
  double strongestSharePerStrategy = static_cast<double>(0.2f);
  double randomShare = static_cast<double>(0.6f);
  double secondChanceBase = 3;  // s + this against RandomUpTo(5)
  double secondShareBase = static_cast<double>(0.5f);
  double secondSharePerStrategy = static_cast<double>(0.2f);
  // The turn strategy: kOwnStrategy takes the country's Strategy, rounded.
  int turnStrategy = kOwnStrategy;
  static constexpr int kOwnStrategy = 99;
  bool operator==(const PolicyParameters&) const = default;
};

// One named constant of the table, with the range a tuned value keeps to.
struct ParameterInfo {
  const char* name;
  double PolicyParameters::*field;
  double low;
  double high;
  bool whole = false;  // a whole number: the tax rates it moves stay whole
};
const std::vector<ParameterInfo>& ParameterTable();

// The table kept within its ranges, its whole numbers whole (a tax rate is
// always whole and never below 0), and to what the country has: the food
// offered and kept never more than the food there is, the money for
// research, defence and the treasury kept never more than the treasury, the
// army's spending never more than the treasury. The classic
// table is the game's own and is not put through it.
PolicyParameters Affordable(PolicyParameters p);

struct Game;

// The play-out of the rest of a game from the middle of the current
// country's turn, its decisions made: the end of the turn, the rest of the
// year and up to `years` more. Given by the year cycle, which owns the turns.
using PlayOutFn = void (*)(Game& game, int years);

struct Opponents {
  // As chosen with --opponents, in set-up order of the computer countries;
  // empty for the classic game. Given to the rows once the set-up is known.
  std::vector<OpponentLevel> requested;
  std::array<OpponentLevel, kOpponentRows> level{};
  int thinkMs = 1000;  // the planner's budget per turn
  uint32_t seed = 0;   // the game's first seed, from which the planner's futures grow
  // The parameters a row plays by in place of its level's: the plan a
  // play-out tries for the planner's country. Empty in a real game.
  std::array<const PolicyParameters*, kOpponentRows> playing{};
  const PolicyParameters* tuned = nullptr;  // in place of the checked-in table (the tuning search)
  PlayOutFn playOut = nullptr;
  // When given, told how long each planner turn thought (measured, never
  // used for a decision).
  std::vector<float>* plannerSeconds = nullptr;
  bool AllClassic() const;
};

// A saved game keeps the levels in its reserved settings, which every
// classic game writes as 0: the levels of rows 1 to 9 as one number in base
// 3, the planner's budget, and a mark that they are there.
using ReservedSettings = std::array<int16_t, 4>;
inline constexpr int kMaxThinkMs = 30000;
void WriteLevels(const Opponents& opponents, ReservedSettings& reserved);
// True when the settings held levels; they are then given to the rows.
bool ReadLevels(const ReservedSettings& reserved, Opponents& opponents);

// What the title screen shows of the levels: empty when every one is classic.
std::string LevelsLabel(const std::vector<OpponentLevel>& levels);

// "tuned" or "tuned,classic,planner": one level for every computer country
// or one each in set-up order. An error text when refused.
std::string ParseLevels(std::string_view text, std::vector<OpponentLevel>& levels);
// The levels as ParseLevels reads them; "classic" for an empty list.
std::string LevelsText(const std::vector<OpponentLevel>& levels);
// Gives rows first + 0, first + 1, ... their levels: one for all when the list
// holds one, else one each; rows beyond the list stay classic.
void AssignLevels(Opponents& opponents, const std::vector<OpponentLevel>& levels, int firstRow,
                  int lastRow);

}  // namespace game
