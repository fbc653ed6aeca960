// Each range below is what the rules can leave in a saved game: the game saves
// at the end-of-year menu, after the battles, the eliminations and the year
// summary. Where a value has no bound of its own (money, people, food) the
// limit is the headroom the next year needs: the largest products the rules
// form in a year (the taxes, population times earnings per head; immigration,
// land squared times the food ratio times 1.5 to the power services / 100; a
// computer country borrowing up to 1,000 per inhabitant) must stay well
// inside single precision (about 3.4E+38) with every value at its limit.
// Games stay far below them: a computer country 13,000 years into a game
// counts some 4E+18 people.
#include "persistence/saved_game_ranges.hpp"

#include <cmath>
#include <limits>

namespace persistence {

using enum game::CountryField;

namespace {

constexpr double kMoney = 1e36;  // treasury, national assets, equipment fund
constexpr double kFood = 1e30;   // food units in store or on offer
constexpr double kPeople = 1e30;
// Soldiers are drafted and volunteer every year and only battles take them
// away, so an old army outnumbers its people.
constexpr double kSoldiers = 1e32;
// Industries above 120 are compressed at the end of every industry step, to
// about 10 times the fourth root of what they reached; 1,000 stands for a
// subsidy of some 5,000,000 per inhabitant in one year.
constexpr double kIndustry = 1000;
constexpr double kGnp = 1e5;
constexpr double kServices = 5000;  // spending 2,500 times the recommended minimum
constexpr double kFoodRatio = 1e5;
// A double; the year's interest is worked out as loan x rate / 100, and with
// a rate of up to 41 that product still fits.
constexpr double kLoan = 4e306;
constexpr double kHighestRate = 60;
constexpr int kLandPerCountry = 10000;
// The file keeps 16 digits; two values rounded so may cross a bound they
// stood exactly on.
constexpr double kRounding = 1e-12;

struct Range {
  double low;
  double high;
  bool whole = false;
};

bool InRange(double value, const Range& range) {
  return value >= range.low && value <= range.high && (!range.whole || value == std::floor(value));
}

// The range of a column for a country still in the game (Eliminated 0 or 2).
Range InGameRange(game::CountryField field, bool human, double year) {
  switch (field) {
    case Eliminated:
      return {0, 2, true};
    case Treasury:
      // A human treasury is set to 0 wherever it would fall below; a computer
      // country short of money spends nothing and keeps its deficit.
      return {human ? 0 : -kMoney, kMoney};
    case Loan:
      return {0, kLoan};
    case LoanInterestRate:
      // Base rate (8 to 11) + (205 - rating) / 7 for a positive rating, so
      // below 40.3; 0 once the loans screen cancels the credit.
      return {0, 41};
    case Population:
      // The end-of-year pass destroys a country of 100,000 people or fewer;
      // the file's rounding may put one just above it on 100,000 itself.
      return {100000, kPeople};
    case Soldiers:
      return {0, kSoldiers};
    case FoodOfferPrice:
      // Averages of prices typed from 1 to 999, or 276 to 325 for a computer.
      return {0, 1000};
    case FoodOfferUnits:
    case FoodReserve:
      return {0, kFood};
    case TreasuryInterestRate:
      return {2, kGnp / 1000 + 6};  // GNP per head / 1,000 + 2 to 6
    case EquipmentFund:
      // Games saved before a fund spent down to its last unit was held at 0
      // may hold a rounding error below 0 (a unit in the last place of a
      // fund above 2^53). A computer country's fund is set anew from its
      // treasury before it is used, so such a game still plays; a human
      // country's is used as it stands, and below 0 it would disband units.
      return {human ? 0 : -kMoney * kRounding, kMoney};
    case NationalAssets:
      return {0, kMoney};
    case GnpPerCapita:
      return {1, kGnp};  // 7,500 x a fourth root + 1 to 10
    case ArmyEfficiency:
      // Made whole at the end of every army phase; twice square-rooted above
      // 100 and 120 when it is paid more than its minimum.
      return {0, 1e6, true};
    case ArmyUnits:
      return {0, kSoldiers / 10, true};
    case CorporateTaxRate:
    case IncomeTaxRate:
    case SalesTaxRate:
      return {0, kHighestRate, true};
    case ImportDutyRate:
      // A computer country lowers it by 1 in every rich year along with the
      // sales tax, and sets it back to 0 when the sales tax drops to 10; the
      // loan years raise the two by different amounts, so how far the duty
      // can fall has no tight bound. Anything the growth rule at the end of
      // a turn can still take (it divides by the duty + 40) is accepted.
      return {-39, kHighestRate, true};
    case DefenseIndustry:
    case AgricultureIndustry:
    case OtherIndustry:
      return {0, kIndustry};
    case SoldiersDrafted:
      return {0, kPeople, true};  // at most Population / 80, whole
    case ServicesQuality:
      return {0, kServices};
    case Land:
      // Whole square kilometres; more than 500 or the country is destroyed.
      return {501, kLandPerCountry * game::kMaxCountries, true};
    case FoodRatio:
      return {0.1, kFoodRatio};  // (Population / 10 + food given) / Population
    case CreditRating:
      return {0, 1e30};  // the year summary raises a negative rating to 0
    case LoanLimitYears:
      return {0, year, true};  // one more at most for every year played
    case TechnologyRating:
      return {100, 190};  // starts at 100, only raised, held at 190
    case DefensiveStrength:
      return {100, 1e15};  // starts at 100, only raised
    case Strategy:
      // Chosen at set-up from -2 to 7; a human country's counts the World
      // Market's larger forces, at most one a year.
      return human ? Range{0, year, true} : Range{-2, 7, true};
  }
  return {0, 0};
}

// The eight columns a turn holds in single precision; whatever the game
// stores in them came from that precision.
bool FitsItsPrecision(const game::CountryTable& table, int row) {
  for (game::CountryField field : {Population, Treasury, GnpPerCapita, Soldiers, ArmyEfficiency,
                                   ArmyUnits, ServicesQuality, FoodRatio})
    if (std::fabs(table(row, field)) > std::numeric_limits<float>::max()) return false;
  return true;
}

bool InGameRowInRange(const game::CountryTable& table, int row, const SavedSettings& s) {
  const bool human = row <= s.humanCount;
  for (int col = 0; col <= game::kFieldCount; ++col) {
    const auto field = static_cast<game::CountryField>(col);
    if (!InRange(table(row, field), InGameRange(field, human, s.year))) return false;
  }
  // Food on offer always has a price of at least 1.
  if (table(row, FoodOfferUnits) > 0 && table(row, FoodOfferPrice) < 1) return false;
  // Units are bought only as far as the soldiers can man them, and every
  // battle mans the units left; otherwise the army phase would disband units
  // and drive the efficiency below 0.
  const double crew = (200 - table(row, TechnologyRating)) * table(row, ArmyUnits);
  return table(row, Soldiers) >= crew * (1 - kRounding);
}

}  // namespace

bool SettingsInRange(const SavedSettings& s) {
  const bool whole = s.countryCount == std::floor(s.countryCount) &&
                     s.humanCount == std::floor(s.humanCount) &&
                     s.computerCount == std::floor(s.computerCount);
  const bool counts = s.countryCount >= 2 && s.countryCount <= game::kMaxCountries &&
                      s.humanCount >= 0 && s.computerCount >= 0 &&
                      s.humanCount + s.computerCount == s.countryCount;
  // The year cycle raises the year by one before it is used.
  const bool year = s.year >= 0 && s.year < std::numeric_limits<int16_t>::max();
  const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
  // The draws of the year: weather 100 - (1 to 70) - (1 to 25) at best 98 and
  // at worst 5, base rate 7 + (1 to 4); the world food price is held to 999.
  // The turn strategy is a computer country's, -2 to 7. The reserved
  // positions are kept as they were read.
  return whole && counts && year && within(s.weather, 5, 98) && within(s.weatherAgain, 5, 98) &&
         within(s.baseInterestRate, 8, 11) && within(s.worldFoodPrice, 1, 999) &&
         within(s.subsidiesOption, 0, 1) && within(s.singlePageBattleOption, 0, 1) &&
         within(s.turnStrategy, -2, 7);
}

// A country out of the game keeps its last values and is read no more, but
// for its food offer, which is withdrawn when it leaves and would otherwise
// still weigh in the world food price. Its values stay finite in their
// precision all the same.
bool CountriesInRange(const game::CountryTable& table, const SavedSettings& s) {
  const int count = static_cast<int>(s.countryCount);
  int active = 0;
  double land = 0;
  for (int row = 1; row <= count; ++row) {
    if (!FitsItsPrecision(table, row)) return false;
    const double eliminated = table(row, Eliminated);
    if (eliminated == 1) {
      if (table(row, FoodOfferUnits) != 0) return false;
      continue;
    }
    if (!InGameRowInRange(table, row, s)) return false;
    if (eliminated == 0) ++active;
    land += table(row, Land);
  }
  // Land only changes hands, or goes to the World Market, and a removed
  // country's land is shared out with the remainder lost; the game ends when
  // no country is left.
  return active >= 1 && land <= kLandPerCountry * s.countryCount;
}

}  // namespace persistence
