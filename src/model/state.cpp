/*
 * Prepares the data of one game and gives the rules their shared access to it. CreateTables wipes
 * the tables and FillNewGame then gives each country its starting row, with StartStrategy set in
 * between because the first clears it and the second reads it. During a turn LoadTurnValues and
 * StoreTurnValues carry eight cells of the current country to the working values and back. The
 * notes taken as a year opens and after its battles let EventsOfTheYear tell who left and who had
 * surrendered, and EndProgramAfterFinalScreen hands those events to the observers before it leaves
 * by exception.
 */
#include "model/state.hpp"

#include <cmath>
#include <cstdint>

namespace game {

using enum CountryField;

const std::array<std::array<const char*, 5>, 2> NameSyllables = {{
    {"Micro", "Parma", "Compu", "Dos", "IBM"},
    {"land", "way", "lia", "ton", "town"},
}};

// Padded to one width of 19 characters, in the column order of TaxField.
const std::array<const char*, 4> TaxNames = {"Corporate Tax      ", "Income Tax         ",
                                             "Sales Tax          ", "Import Duty        "};

const std::array<const char*, 3> IndustryNames = {"Defense", "Agriculture", "Other"};

float Random::NextUniform() {
  // 24 random bits: exactly representable in single precision and never 1.0.
  const uint32_t bits = engine_() >> 8;
  return static_cast<float>(bits) / 16777216.0f;
}

// The result runs from 1 to x: r = 0.5 with x = 6 gives 3 + 1 = 4. For a fractional x the guard
// lowers it: r = 0.9 with x = 2.5 gives 3, cut to 2.
float RandomUpToFrom(float r, float x) {
  // The product of two floats is exact in double; below 2^52 and not negative
  // its whole part is its conversion to an integer, cheaper than floor.
  const double product = static_cast<double>(r) * static_cast<double>(x);
  // The conversion cuts toward zero and is undefined beyond the int64_t range, so negative and
  // huge products take floor instead.
  double result =
      (product >= 0 && product < 0x1p52 ? static_cast<double>(static_cast<std::int64_t>(product))
                                        : std::floor(product)) +
      1.0;
  // r is below 1, so the product is below x; the guard keeps that true for any x.
  if (result > static_cast<double>(x)) result = std::floor(static_cast<double>(x));
  // Any x below 1 ends here, so the result is 1 even for 0 or a negative x.
  if (result < 1.0) result = 1.0;
  return static_cast<float>(result);
}

// A scripted result is returned as it is, not held to x, and leaves the generator where it was;
// draws counts both kinds.
float RandomUpTo(Game& game, float x) {
  ++game.random.draws;
  if (!game.random.scripted.empty()) {
    const int value = game.random.scripted.front();
    game.random.scripted.pop_front();
    return static_cast<float>(value);
  }
  return RandomUpToFrom(game.random.NextUniform(), x);
}

void CreateTables(Game& game) {
  GameState& s = game.state;
  game.table = CountryTable{};
  game.TurnOrder.fill(0);
  for (auto& row : game.ArmyThisYear) row.fill(0);
  for (auto& row : game.AttackMatrix) row.fill(0);
  game.StartStrategy.fill(0);
  game.CountryNames.fill("");
  game.CountryNames[0] = "World Mrkt";
  s.FieldCount = 30;
  // Set before the money pictures, which are built from it.
  s.CountPicture = std::string(console::kCountPicture);
  s.MoneyPicture = "$##," + s.CountPicture;
  s.WideMoneyPicture = "$###," + s.CountPicture;
  s.HowMuchPrefix = std::string(1, static_cast<char>(console::kCursorUp)) + "How Much ";
  s.RecommendedPrefix = "Recommended ";
}

void FillNewGame(Game& game) {
  // Value k - 1 belongs to column k, so the eleventh, 80, is ArmyEfficiency. Column 0, Eliminated,
  // has no entry here and keeps the 0 from CreateTables.
  static constexpr std::array<double, kFieldCount> kStart = {
      100000000, 0,     20,        1750000, 50000, 0,   0,  14,  0,   7500,
      80,        500,   100000000, 40,      30,    10,  15, 100, 100, 100,
      50000,     20000, 100,       10000,   1,     100, 0,  100, 100, 0};
  const int n = CountryCountOf(game);
  for (int row = 1; row <= n; ++row)
    for (int col = 1; col <= kFieldCount; ++col)
      game.table.cells[static_cast<size_t>(row)][static_cast<size_t>(col)] =
          kStart[static_cast<size_t>(col - 1)];
  // Human countries hold the first rows and keep strategy 0 from kStart.
  if (game.state.ComputerCount > 0)
    for (int row = HumanCountOf(game) + 1; row <= n; ++row)
      game.table(row, Strategy) = game.StartStrategy[static_cast<size_t>(row)];
  // Replaces the fixed army figures with 51001 to 52100 soldiers, an efficiency of 81 or 82 and
  // 501 to 510 units. Each row makes three draws in this order; changing it gives a different game
  // for the same seed.
  for (int row = 1; row <= n; ++row) {
    game.table(row, Soldiers) = 51000 + static_cast<double>(RandomUpTo(game, 1100));
    game.table(row, ArmyEfficiency) = 80 + static_cast<double>(RandomUpTo(game, 2));
    game.table(row, ArmyUnits) = 500 + static_cast<double>(RandomUpTo(game, 10));
  }
}

// The cells are doubles and the working values single precision, so large figures are rounded on
// the way in.
void LoadTurnValues(Game& game) {
  const int c = game.state.CurrentCountry;
  const CountryTable& t = game.table;
  TurnValues& v = game.turn;
  v.Population = t(c, Population);
  v.Treasury = t(c, Treasury);
  v.GnpPerCapita = t(c, GnpPerCapita);
  v.Soldiers = t(c, Soldiers);
  v.ArmyEfficiency = t(c, ArmyEfficiency);
  v.ArmyUnits = t(c, ArmyUnits);
  v.ServicesQuality = t(c, ServicesQuality);
  v.FoodRatio = t(c, FoodRatio);
}

// CurrentCountry must be the same as at the load, or one country's figures overwrite another's.
// The rounded values replace the doubles in the table.
void StoreTurnValues(Game& game) {
  CountryTable& t = game.table;
  const TurnValues& v = game.turn;
  const int c = game.state.CurrentCountry;
  t(c, Population) = v.Population;
  t(c, Treasury) = v.Treasury;
  t(c, GnpPerCapita) = v.GnpPerCapita;
  t(c, Soldiers) = v.Soldiers;
  t(c, ArmyEfficiency) = v.ArmyEfficiency;
  t(c, ArmyUnits) = v.ArmyUnits;
  t(c, ServicesQuality) = v.ServicesQuality;
  t(c, FoodRatio) = v.FoodRatio;
}

void NormaliseTreasury(Game& game) {
  const float treasury = console::NormaliseThroughText(game.turn.Treasury);
  game.turn.Treasury = treasury < 0 ? 0 : treasury;
}

void NoteYearOpening(Game& game) {
  for (int row = 1; row <= CountryCountOf(game); ++row) {
    const auto r = static_cast<size_t>(row);
    // A surrendering country still counts as in the game; only one already removed does not.
    game.inGameAtYearStart[r] = game.table(row, Eliminated) != kOutOfTheGame;
    // Cleared so that last year's surrenders are not reported again if the game ends before
    // NoteSurrenders runs.
    game.surrenderingAtYearEnd[r] = false;
  }
}

// Has to run before the elimination pass, because EliminateCountry overwrites the surrendering
// mark with kOutOfTheGame.
void NoteSurrenders(Game& game) {
  for (int row = 1; row <= CountryCountOf(game); ++row)
    game.surrenderingAtYearEnd[static_cast<size_t>(row)] =
        game.table(row, Eliminated) == kSurrendering;
}

YearEvents EventsOfTheYear(const Game& game) {
  YearEvents events;
  events.battles = game.continuity.BattleCount;
  for (int row = 1; row <= CountryCountOf(game); ++row) {
    const auto r = static_cast<size_t>(row);
    // A country removed in an earlier year was not in the game at the opening, so its departure is
    // reported once.
    events.leftTheGame[r] =
        game.inGameAtYearStart[r] && game.table(row, Eliminated) == kOutOfTheGame;
    // Surrender counts only together with removal, so a country still waiting for the elimination
    // pass is not yet listed.
    events.surrendered[r] = events.leftTheGame[r] && game.surrenderingAtYearEnd[r];
  }
  return events;
}

void EndProgramAfterFinalScreen(Game& game) {
  // The closing message is the game's last output: no key is waited for.
  // Whatever comes after it (the end-of-game chart when asked for, the final
  // standings) is the observers' and the program's.
  const YearEvents events = EventsOfTheYear(game);
  // The observers run before the throw and all get the same events, taken once above.
  for (YearObserver* observer : game.observers) observer->GameEnded(game, events);
  throw ProgramEnd{0};
}

const std::string& NameOf(const Game& game, int row) {
  return game.CountryNames[static_cast<size_t>(row)];
}

// A reference into the table, so a caller can lower the count in place.
double& FreeUnits(Game& game, int row) {
  return game.ArmyThisYear[static_cast<size_t>(row)][1];
}

double FourthRoot(double x) {
  return std::sqrt(std::sqrt(x));
}

// The count is stored as a double; the cast makes it usable as a loop bound and row number.
int CountryCountOf(const Game& game) {
  return static_cast<int>(game.state.CountryCount);
}
int HumanCountOf(const Game& game) {
  return static_cast<int>(game.state.HumanCount);
}
// Rows 1 to HumanCount are human: with two humans, row 3 is the first computer. The upper end is
// not checked against CountryCount.
bool IsComputer(const Game& game, int row) {
  return row > game.state.HumanCount;
}

}  // namespace game
