// Each range below is what the rules can leave in a saved game, for a human
// country as for a computer one: the game saves at the end-of-year menu,
// after the battles, the eliminations and the year summary. Human play
// reaches far further than the computer policy: loans at the credit limit
// (2 to the power of the rating, times 100,000), subsidies as often as the
// player likes, each up to the whole treasury, and a computer country paid
// for its food by such a treasury. Where a rule has no bound of its own, the
// limit is what keeps the next years finite; the rules hold the values that
// could otherwise leave their precision (the working values and the
// treasuries at the largest single-precision number, the harvest and the
// immigrants there too, the loan at the largest loan, the credit rating at
// its largest).
#include "persistence/saved_game_ranges.hpp"

#include <cmath>
#include <limits>

namespace persistence {

using enum game::CountryField;

namespace {

// The working values of a turn (money, people, soldiers, units, GNP per head,
// the food ratio) are single precision and held at its largest value.
constexpr double kSingle = std::numeric_limits<float>::max();
// Food and money kept in double-precision cells: the harvest (held at the
// largest single) and purchases (paid from a single-precision treasury) add
// a few largest singles a year at most, about 1E+43 in the longest game;
// the world food price adds up offers times prices, which must stay finite.
constexpr double kDoubleAmount = 1e300;
// A subsidy adds up to a treasury's worth to a condition in one turn, and the
// end of the industry step compresses anything above 120 to about 30 times
// its fourth root; the annual report's year of growth takes a square root of
// efficiency times (GNP per head / 7,500) squared. From anything below this
// bound a year leaves the conditions below it, and the products the report
// forms from them (earnings per head times the population, the corporate
// tax) stay finite.
constexpr double kIndustry = 1e60;
// Spending on services is typed in at most 11 digits, or the minimum itself:
// quality moves halfway towards 100 x the square root of the spending over
// the minimum (at least 50,000,000), so it stays below about 4,500.
constexpr double kServices = 5000;
// Paid at most a treasury of the largest single, twice square-rooted above
// 100 and 120: about 6E+10.
constexpr double kArmyEfficiency = 1e11;
// Raised each year by the defence spending over 500,000 x the strength,
// at most the largest single / 50,000,000 a year; the rule squares it, so it
// must stay far below 1E+151.
constexpr double kDefensiveStrength = 1e40;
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

// A bound is met within the file's rounding: the largest single-precision
// number, written to 16 digits, reads back a little above itself.
bool InRange(double value, const Range& range) {
  return value >= range.low - std::fabs(range.low) * kRounding &&
         value <= range.high + std::fabs(range.high) * kRounding &&
         (!range.whole || value == std::floor(value));
}

// The range of a column for a country still in the game (Eliminated 0 or 2).
Range InGameRange(game::CountryField field, bool human, double year) {
  switch (field) {
    case Eliminated:
      return {0, 2, true};
    case Treasury:
      // A human treasury is set to 0 wherever it would fall below; a computer
      // country short of money spends nothing and keeps its deficit.
      return {human ? 0 : -kSingle, kSingle};
    case Loan:
      return {0, game::kLargestLoan};
    case LoanInterestRate:
      // Base rate (8 to 11) + (205 - rating) / 7 for a positive rating, so
      // below 40.3; 0 once the loans screen cancels the credit.
      return {0, 41};
    case Population:
      // The end-of-year pass destroys a country of 100,000 people or fewer;
      // the file's rounding may put one just above it on 100,000 itself.
      return {100000, kSingle};
    case Soldiers:
      return {0, kSingle};
    case FoodOfferPrice:
      // Averages of prices typed from 1 to 999, or 276 to 325 for a computer.
      return {0, 1000};
    case FoodOfferUnits:
    case FoodReserve:
      return {0, kDoubleAmount};
    case TreasuryInterestRate:
      return {2, kSingle / 1000 + 6};  // GNP per head / 1,000 + 2 to 6
    case EquipmentFund:
      // Games saved before a fund spent down to its last unit was held at 0
      // may hold a rounding error below 0 (a unit in the last place of a
      // fund above 2^53). A computer country's fund is set anew from its
      // treasury before it is used, so such a game still plays; a human
      // country's is used as it stands, and below 0 it would disband units.
      return {human ? 0 : -kSingle * kRounding, kDoubleAmount};
    case NationalAssets:
      return {0, kDoubleAmount};  // a tenth of every subsidy
    case GnpPerCapita:
      // 7,500 x a fourth root + 1 to 10; the root grows with the industries
      // and services, which have no tight bound.
      return {1, kSingle};
    case ArmyEfficiency:
      // Made whole at the end of every army phase; twice square-rooted above
      // 100 and 120 when it is paid more than its minimum.
      return {0, kArmyEfficiency, true};
    case ArmyUnits:
      return {0, kSingle, true};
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
      return {0, kSingle, true};  // at most Population / 80, whole
    case ServicesQuality:
      return {0, kServices};
    case Land:
      // Whole square kilometres; more than 500 or the country is destroyed.
      return {501, kLandPerCountry * game::kMaxCountries, true};
    case FoodRatio:
      // (Population / 10 + food given) / Population; an aggressive computer
      // country gives out all its food, a harvest of up to the largest single.
      return {0.1, kSingle};
    case CreditRating:
      return {0, game::kLargestCreditRating};  // the year summary raises a negative rating to 0
    case LoanLimitYears:
      return {0, year, true};  // one more at most for every year played
    case TechnologyRating:
      return {100, 190};  // starts at 100, only raised, held at 190
    case DefensiveStrength:
      return {100, kDefensiveStrength};  // starts at 100, only raised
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
    if (std::fabs(table(row, field)) > kSingle * (1 + kRounding)) return false;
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
