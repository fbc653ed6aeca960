// All the data of one game: the country table, the turn working values, the
// scalar game state and the smaller tables. Rules are free functions in the
// module that owns them; they take the game by reference.
//
// Numbers follow the model written down in console/numbers.hpp: table cells
// are double, the turn working values float (every store into them rounds),
// counters and prompt results int16_t.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/single.hpp"
#include "model/opponents.hpp"
#include "model/twister.hpp"
#include "model/year_observer.hpp"

namespace game {

inline constexpr int kMaxCountries = 9;
inline constexpr int kRows = kMaxCountries + 1;  // row 0 is the World Market
inline constexpr int kFieldCount = 30;           // the highest column

enum class CountryField : int {
  Eliminated = 0,
  Treasury,
  Loan,
  LoanInterestRate,
  Population,
  Soldiers,
  FoodOfferPrice,
  FoodOfferUnits,
  TreasuryInterestRate,
  EquipmentFund,
  GnpPerCapita,
  ArmyEfficiency,
  ArmyUnits,
  NationalAssets,
  CorporateTaxRate,
  IncomeTaxRate,
  SalesTaxRate,
  ImportDutyRate,
  DefenseIndustry,
  AgricultureIndustry,
  OtherIndustry,
  FoodReserve,
  SoldiersDrafted,
  ServicesQuality,
  Land,
  FoodRatio,
  CreditRating,
  LoanLimitYears,
  TechnologyRating,
  DefensiveStrength,
  Strategy,
};

// The largest loan the game keeps: the year's interest on it, at the highest
// rate a loan can carry, is still a finite double. A loan that would grow
// past it is held there.
inline constexpr double kLargestLoan = 4e306;
// The largest credit rating: the rules raise it every year and multiply it
// by 1.02, so without a limit of its own it could leave the double range in
// a long enough game.
inline constexpr double kLargestCreditRating = 1e300;

// What a country's Eliminated cell holds.
inline constexpr double kInTheGame = 0;
// Out of the game for good: destroyed, or removed after surrendering.
inline constexpr double kOutOfTheGame = 1;
// A computer country that gave up during its turn: it still fights this
// year's battles and is removed by the elimination pass at the year's end.
inline constexpr double kSurrendering = 2;

// Column 14 + k (k = 0 to 3) is a tax rate; column 18 + k (k = 0 to 2) an industry.
inline CountryField TaxField(int k) {
  return static_cast<CountryField>(14 + k);
}
inline CountryField IndustryField(int k) {
  return static_cast<CountryField>(18 + k);
}

struct CountryTable {
  std::array<std::array<double, kFieldCount + 1>, kRows> cells{};
  double& operator()(int row, CountryField field) {
    return cells[static_cast<size_t>(row)][static_cast<size_t>(field)];
  }
  double operator()(int row, CountryField field) const {
    return cells[static_cast<size_t>(row)][static_cast<size_t>(field)];
  }
};

// The current country's single-precision working copies during its turn;
// a store beyond the float range is held at its largest value.
// FoodRatio holds FoodDistributed until the end of the turn.
struct TurnValues {
  console::Single Population = 0;
  console::Single Treasury = 0;
  console::Single GnpPerCapita = 0;
  console::Single Soldiers = 0;
  console::Single ArmyEfficiency = 0;
  console::Single ArmyUnits = 0;
  console::Single ServicesQuality = 0;
  console::Single FoodRatio = 0;
};

struct GameState {
  int16_t Year = 0;
  double CountryCount = 0;
  double HumanCount = 0;
  double ComputerCount = 0;
  float FieldCount = 30;
  int16_t WeatherQuality = 0;
  int16_t BaseInterestRate = 0;
  int16_t WorldFoodPrice = 0;
  int16_t SubsidiesOption = 0;
  int16_t SinglePageBattleOption = 0;
  int16_t DoubleCheckOption = 0;
  int16_t CurrentCountry = 0;
  int16_t TurnPosition = 0;
  std::string CountPicture;
  std::string MoneyPicture;
  std::string WideMoneyPicture;
  std::string HowMuchPrefix;
  std::string RecommendedPrefix;
};

// The game's source of uniform values in [0, 1). Tests can queue the results
// that the next RandomUpTo calls return.
class Random {
 public:
  void Seed(uint32_t seed) { engine_.Seed(seed); }
  // The next uniform value, a multiple of 2^-24 below 1.
  float NextUniform();
  std::deque<int> scripted;  // results for the next RandomUpTo calls
  long long draws = 0;       // how many RandomUpTo calls were made

 private:
  Twister engine_{0};
};

// Values kept between turns and years that the save file and the elimination
// pass need.
struct Continuity {
  double LastTurnStrategy = 0;        // the turn strategy of the last computer turn
  std::array<int16_t, 4> Reserved{};  // positions 11, 13, 14 and 15 of the saved settings
  int16_t EliminationPassEnd = 0;     // 0 until the first end-of-year pass of a run
  int16_t MidYearRemoval = 0;
  int16_t BattleCount = 0;
  bool RestoringSavedGame = false;
};

struct Game {
  explicit Game(platform::Platform& backend) : con(backend) {}
  console::Console con;
  CountryTable table;
  TurnValues turn;
  GameState state;
  Continuity continuity;
  Random random;
  std::array<double, kRows> TurnOrder{};
  std::array<std::array<double, 2>, kRows> ArmyThisYear{};
  std::array<std::array<double, kRows>, kRows> AttackMatrix{};
  std::array<std::string, kRows> CountryNames{};
  std::array<double, 11> StartStrategy{};
  // Told of every closed year and of the end of the game; not part of the game.
  std::vector<YearObserver*> observers;
  // What the observers are told of the year: who was in the game when it
  // opened and who was surrendering when its battles were over.
  std::array<bool, kRows> inGameAtYearStart{};
  std::array<bool, kRows> surrenderingAtYearEnd{};
  std::string savedGameFile;  // chosen with --save; empty for the usual IHGAME.DAT
  // The level each computer country plays at; all classic unless chosen.
  Opponents opponents;
};

static_assert(kObservedRows == kRows);
static_assert(kOpponentRows == kRows);

// Notes who is in the game as a year opens, and who is surrendering as it
// closes (before the elimination pass).
void NoteYearOpening(Game& game);
void NoteSurrenders(Game& game);
// The events of the current year as they stand.
YearEvents EventsOfTheYear(const Game& game);

// The fixed label tables.
extern const std::array<std::array<const char*, 5>, 2> NameSyllables;
extern const std::array<const char*, 4> TaxNames;
extern const std::array<const char*, 3> IndustryNames;

// The fourth root as the rules take it: two square roots.
double FourthRoot(double x);

// A whole number from 1 to x: floor(r * x) + 1 with r uniform in [0, 1).
float RandomUpTo(Game& game, float x);
// The same for a given r, as the generator would give it.
float RandomUpToFrom(float r, float x);

// Sizes the tables for N countries: labels, pictures and prefixes.
void CreateTables(Game& game);
// Starting values for rows 1 to N and the random army figures.
void FillNewGame(Game& game);

// Copies the current country's eight working values from the table.
void LoadTurnValues(Game& game);
// Writes them back into the current country's row.
void StoreTurnValues(Game& game);
// The treasury as the game shows it (seven significant digits), never negative.
void NormaliseTreasury(Game& game);

// The current country's cell of a column (inline: the rules ask for one at
// nearly every step).
inline double& CurrentCell(Game& game, CountryField field) {
  return game.table(game.state.CurrentCountry, field);
}
inline double CurrentCell(const Game& game, CountryField field) {
  return game.table(game.state.CurrentCountry, field);
}
// A country's name; row 0 is the World Market's.
const std::string& NameOf(const Game& game, int row);
// The army units a country still has at home this year (the second value of
// its ArmyThisYear row).
double& FreeUnits(Game& game, int row);

int CountryCountOf(const Game& game);  // CountryCount as a row number
int HumanCountOf(const Game& game);
bool IsComputer(const Game& game, int row);

// The two ways out of the game that do not return, caught by the run loop.
struct ProgramEnd {
  int status = 0;
};
struct ProgramRestart {};

// Ends the program after a closing message (the winner, or every country
// destroyed): the screen is presented as it stands, the observers hear that
// the game is over, and the program ends without a further prompt.
[[noreturn]] void EndProgramAfterFinalScreen(Game& game);

}  // namespace game
