// The annual report that opens every country's turn: the year's income on
// page 1, the population movements on page 2, then the vanishing test, the
// credit rating and the industries' year of growth.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "console/prompts.hpp"
#include "console/single.hpp"
#include "economy/economy.hpp"
#include "military/military.hpp"

namespace economy {

using enum game::CountryField;

namespace {

// The four taxes of the year.
struct Taxes {
  double income = 0;
  double corporate = 0;
  double sales = 0;
  double importDuty = 0;
};

// Page 1: what came into the treasury.
struct Income {
  // Kept because ComputeMigration needs the same figure after page 1 is shown; working it out
  // again would take another random draw.
  double earningsPerHead = 0;
  Taxes taxes;
  double subsidy = 0;
  double previousBalance = 0;
  double treasuryInterest = 0;
  double otherIncome = 0;
};

// Worked out from the population before any movement, and applied only later by MovePopulation.
struct Migration {
  double immigrants = 0;
  double emigrants = 0;
};

// Page 2: how the people moved, from the population the page starts with.
struct PopulationMovements {
  double previousPopulation = 0;  // civilians and soldiers before the movements
  Migration migration;
  double births = 0;
  double deaths = 0;
  double volunteers = 0;
};

// Paid whole or not at all. An Income.subsidy of 0 means none was due, and ShowPageOne then leaves
// its row out.
constexpr double kSubsidy = 100000000;

void TextAt(game::Game& game, int row, int column, std::string_view text) {
  console::MoveCursor(game.con, row, column);
  console::PrintText(game.con, text);
}

void FormattedAt(game::Game& game, int row, int column, const console::PictureText& picture,
                 console::PictureValues values) {
  console::MoveCursor(game.con, row, column);
  console::PrintFormatted(game.con, picture, values);
}

void MoneyAt(game::Game& game, int row, int column, std::string_view label, double value) {
  FormattedAt(game, row, column, {label, game.state.MoneyPicture}, {value});
}

void CountAt(game::Game& game, int row, int column, std::string_view label, double value) {
  FormattedAt(game, row, column, {label, game.state.CountPicture}, {value});
}

void ShowTitle(game::Game& game, std::string_view suffix) {
  console::TitleBar(game.con, {"Year", console::NumberToText(static_cast<int>(game.state.Year)),
                               " Report for ", NameOf(game, game.state.CurrentCountry), suffix});
}

// A rating of 0 or below leaves the rate as it stands.
void SetLoanInterestRate(game::Game& game) {
  const double rating = CurrentCell(game, CreditRating);
  if (rating <= 0) return;
  const double base = game.state.BaseInterestRate;
  // With a base of 6, a rating of 100 gives 6 + 105 / 7 = 21. From a rating of 205 upwards the sum
  // would fall below the base, which is the floor.
  const double rate = base + (205 - rating) / 7;
  CurrentCell(game, LoanInterestRate) = rate < base ? base : rate;
}

// Row 0 holds the World Market's offer to the country whose turn it is.
void SetWorldMarketFoodOffer(game::Game& game) {
  const double rating = CurrentCell(game, CreditRating);
  const double worldPrice = game.state.WorldFoodPrice;
  // A rating of 100 costs 45 more than the world price; from 115 upwards the country pays the
  // world price itself.
  const double price = 345 - 3 * rating + worldPrice;
  game.table(0, FoodOfferPrice) = price < worldPrice ? worldPrice : price;
  // Drawn before the rating is looked at, so a country without credit uses up a draw as well. A
  // draw of 10,000 offers 51,000,000 units, and a rating of 0 or below offers none.
  const double u = game::RandomUpTo(game, 10000);
  game.table(0, FoodOfferUnits) = rating > 0 ? 100 * u + 50000000 : 0;
}

double EarningsPerHead(game::Game& game) {
  const double gnp = game.turn.GnpPerCapita;
  const double food = game.turn.FoodRatio;
  const double services = game.turn.ServicesQuality;
  // At a GNP per head of 7,500 and all conditions at 100 this is (7,500 + 10,000) / 2 = 8,750. The
  // constant 10,000 keeps earnings above zero even when an industry is down to nothing.
  double earnings = (gnp * CurrentCell(game, OtherIndustry) / 100 *
                         std::sqrt(CurrentCell(game, DefenseIndustry) / 100) *
                         std::sqrt(CurrentCell(game, AgricultureIndustry) / 100) +
                     10000) /
                    2;
  const double r = game::RandomUpTo(game, 100);
  // A draw of 50 leaves the sixth unchanged, here about 1,458. ComputeMigration multiplies by 6
  // again to undo this division.
  earnings = earnings / 6 * (r + 950) / 1000;
  // Shortages only lower earnings: a food ratio of 0.81 leaves nine tenths, and services at 50
  // leave half. A surplus of either brings nothing extra.
  if (food < 0.9f) earnings = std::sqrt(food) * earnings;
  if (services < 100) earnings = services / 100 * earnings;
  return earnings;
}

// Each tax takes its own draw, in the order income, corporate, sales, import duty. Changing the
// order of the calls would give the same random sequence a different result. The rates are
// percentages, hence the divisions by 100.
Taxes ComputeTaxes(game::Game& game, double earnings) {
  const double population = game.turn.Population;
  const double gnp = game.turn.GnpPerCapita;
  Taxes taxes;
  // With 1,000,000 people earning 1,000 each and a rate of 20, this is 170,000,000; a draw of 10
  // then raises it to 187,000,000.
  taxes.income = population * 0.85f * earnings * CurrentCell(game, IncomeTaxRate) / 100;
  double r = game::RandomUpTo(game, 15);
  taxes.income = (100 + r) / 100 * taxes.income;
  r = game::RandomUpTo(game, 10);
  taxes.corporate = CurrentCell(game, OtherIndustry) / 100 * earnings *
                    std::sqrt(CurrentCell(game, DefenseIndustry) / 100) *
                    ((r + 45) / 100 * population) * CurrentCell(game, CorporateTaxRate) / 100;
  r = game::RandomUpTo(game, 30);
  taxes.sales = population * earnings * (r + 50) / 100 * CurrentCell(game, SalesTaxRate) / 100;
  r = game::RandomUpTo(game, 15);
  // Rests on GNP per head and not on earnings, so poor food or services do not lower the duty in
  // the same year.
  taxes.importDuty =
      gnp / 7500 * (population * 450) * (r + 85) / 100 * CurrentCell(game, ImportDutyRate) / 100;
  return taxes;
}

// The World Market helps small, poor, unarmed countries that still have credit.
bool SubsidyIsDue(game::Game& game, const Taxes& taxes) {
  const game::TurnValues& v = game.turn;
  // Needs the taxes of this year, so the test can only follow ComputeTaxes. All limits are strict:
  // taxes of exactly 500,000,000 already rule the subsidy out.
  const double total = taxes.income + taxes.corporate + taxes.sales + taxes.importDuty;
  return CurrentCell(game, Land) < 5000 && game.state.SubsidiesOption != 0 &&
         v.GnpPerCapita < 7500 && v.ArmyUnits < 100 && v.Population < 800000 && total < 500000000 &&
         CurrentCell(game, CreditRating) > 0;
}

double ComputeOtherIncome(game::Game& game) {
  const double population = game.turn.Population;
  const double r = game::RandomUpTo(game, 100);
  // A fiftieth of the national assets, plus about 100 per head when both conditions are 100 and
  // the draw is 50.
  return CurrentCell(game, NationalAssets) / 50 + population * CurrentCell(game, OtherIndustry) /
                                                      100 * CurrentCell(game, DefenseIndustry) /
                                                      100 * (r + 950) / 10;
}

// The year's income, paid into the treasury. The subsidy joins the balance
// before the interest, so it earns interest at once.
Income CollectIncome(game::Game& game) {
  Income income;
  income.earningsPerHead = EarningsPerHead(game);
  income.taxes = ComputeTaxes(game, income.earningsPerHead);
  if (SubsidyIsDue(game, income.taxes)) income.subsidy = kSubsidy;
  // A reference into the turn values, so each assignment below changes the game itself. The old
  // balance has to be copied for page 1 before the first one.
  console::Single& treasury = game.turn.Treasury;
  income.previousBalance = treasury;
  treasury = income.previousBalance + income.subsidy;
  // A balance of 50,000,000 with the subsidy of 100,000,000 earns 7,500,000 at 5 percent. The
  // taxes and other income are added afterwards and earn nothing this year.
  income.treasuryInterest =
      static_cast<double>(treasury) * CurrentCell(game, TreasuryInterestRate) / 100;
  income.otherIncome = ComputeOtherIncome(game);
  const Taxes& t = income.taxes;
  treasury = static_cast<double>(treasury) + income.treasuryInterest + t.income + t.corporate +
             t.sales + t.importDuty + income.otherIncome;
  return income;
}

void ShowTaxes(game::Game& game, const Taxes& taxes) {
  // k is the place in TaxNames, which differs from the order on the page: income tax is entry 1
  // but is printed first.
  const auto taxAt = [&game](int row, int k, double value) {
    FormattedAt(game, row, 26,
                {game::TaxNames[static_cast<size_t>(k)], " ", game.state.MoneyPicture}, {value});
  };
  taxAt(7, 1, taxes.income);
  taxAt(8, 0, taxes.corporate);
  taxAt(9, 2, taxes.sales);
  taxAt(10, 3, taxes.importDuty);
}

void ShowTotalAndLoan(game::Game& game, const Income& income) {
  MoneyAt(game, 11, 26, "Other Income        ", income.otherIncome);
  TextAt(game, 12, 46, "---------------");
  TextAt(game, 13, 18, "TOTAL TREASURY   : ");
  // Read from the turn values after CollectIncome has paid everything in, so it already contains
  // the rows printed above it.
  MoneyAt(game, 13, 46, "", game.turn.Treasury);
  TextAt(game, 14, 46, "===============");
  TextAt(game, 7, 2, "Interest Rates: ");
  FormattedAt(game, 8, 2, "On Treasury   : ##.# %", {CurrentCell(game, TreasuryInterestRate)});
  FormattedAt(game, 9, 2, "On Loans      :###.# %", {CurrentCell(game, LoanInterestRate)});
  TextAt(game, 10, 2, "Current Loan  : ");
  MoneyAt(game, 11, 5, "", CurrentCell(game, Loan));
}

void ShowPageOne(game::Game& game, const Income& income) {
  if (income.subsidy != 0) MoneyAt(game, 5, 28, "Wrld Mrkt Subsidy   ", income.subsidy);
  MoneyAt(game, 4, 26, "Previous Balance    ", income.previousBalance);
  TextAt(game, 5, 8, "INCOME  : ");
  MoneyAt(game, 6, 26, "Interest on Treas.  ", income.treasuryInterest);
  ShowTaxes(game, income.taxes);
  ShowTotalAndLoan(game, income);
}

// Only reads the game's figures apart from its two draws. The attraction of the country is a
// product of factors, so a food ratio or land of 0 brings it to nothing.
Migration ComputeMigration(game::Game& game, double earningsPerHead) {
  const game::TurnValues& v = game.turn;
  const double population = v.Population;
  const double gnp = v.GnpPerCapita;
  const double land = CurrentCell(game, Land);
  const double services = v.ServicesQuality;
  double r = game::RandomUpTo(game, 100);
  double immigrants =
      population / 20 * std::sqrt(earningsPerHead * 6 / gnp) *
      std::sqrt(30 / (CurrentCell(game, IncomeTaxRate) + 10)) *
      std::sqrt(CurrentCell(game, OtherIndustry) / 100) * v.FoodRatio * (land / 10000) *
      game::FourthRoot((population / 100) / (1000 + CurrentCell(game, SoldiersDrafted))) *
      std::sqrt(gnp / 7500) * std::pow(1.5f, services / 100) * (r + 950) / 1000;
  // Crowding: 180 people per unit of land is neutral, 360 halve the figure and 90 double it.
  immigrants = 180 / (population / land) * immigrants;
  // The figure is averaged with a twentieth of the population. Thus 1,000,000 people still draw
  // 25,000 immigrants when the country attracts nobody, which also keeps the divisor for the
  // emigrants away from zero.
  Migration migration;
  // Services far above 100 make 1.5 to their power leave the double range;
  // the immigrants are then held at the largest single-precision number.
  migration.immigrants =
      std::min(std::floor((immigrants + population / 20) / 2), console::kLargestSingle);
  r = game::RandomUpTo(game, 100);
  // The fewer come, the more leave. For 1,000,000 people and a draw of 50, 100,000 immigrants mean
  // 25,000 emigrants, but 25,000 immigrants mean 100,000.
  double emigrants =
      std::floor((population / 20) * ((population / 20) / migration.immigrants) * (r + 950) / 1000);
  emigrants = 7500 / gnp * emigrants;
  // Nobody can leave twice: the cap keeps the population from going negative in MovePopulation.
  migration.emigrants = population < emigrants ? population : emigrants;
  return migration;
}

// Births and deaths follow the migration.
void BirthsAndDeaths(game::Game& game, PopulationMovements& m) {
  game::TurnValues& v = game.turn;
  const double population = v.Population;
  // Soldiers count towards births and deaths, yet the whole change falls on the civilians;
  // v.Soldiers is not touched here.
  const double people = population + static_cast<double>(v.Soldiers);
  const double food = v.FoodRatio;
  const double services = v.ServicesQuality;
  double r = game::RandomUpTo(game, 100);
  // One in 67 at a food ratio of 1, services of 100 and a draw of 50: 1,000,000 people have 14,925
  // births.
  m.births =
      std::floor(people / 67 * std::sqrt(food) * std::sqrt(services / 100) * (r + 950) / 1000);
  r = game::RandomUpTo(game, 100);
  // Services of 100 halve the first part, so 1,000,000 civilians without soldiers lose 5,000 at a
  // food ratio of 1 and a draw of 50. The last term adds 1,000 that no service prevents.
  m.deaths = std::floor(people / 100 * std::sqrt(1 / food) / std::pow(2.0, services / 100) *
                            (r + 950) / 1000 +
                        population / 1000);
  // Stops the population at 0. This also catches a food ratio of 0, where the division makes the
  // deaths infinite.
  if (population + m.births < m.deaths) m.deaths = population + m.births;
  v.Population = population + (m.births - m.deaths);
}

void TakeVolunteers(game::Game& game, PopulationMovements& m) {
  game::TurnValues& v = game.turn;
  const double population = v.Population;
  const double r = game::RandomUpTo(game, 50);
  // Between a tenth and three twentieths of a percent: 1,000,000 civilians and a draw of 20 give
  // 1,200. They move from one count to the other, so the total stays the same.
  m.volunteers = population / 1000 * (100 + r) / 100;
  v.Soldiers = static_cast<double>(v.Soldiers) + m.volunteers;
  v.Population = population - m.volunteers;
}

// The order matters: the previous total is taken before the first change, births and deaths see
// the migrated population, and volunteers come from those who survive.
PopulationMovements MovePopulation(game::Game& game, const Migration& migration) {
  game::TurnValues& v = game.turn;
  PopulationMovements m;
  const double population = v.Population;
  m.previousPopulation = population + static_cast<double>(v.Soldiers);
  m.migration = migration;
  v.Population = population + (migration.immigrants - migration.emigrants);
  BirthsAndDeaths(game, m);
  TakeVolunteers(game, m);
  return m;
}

void ShowMovements(game::Game& game, const PopulationMovements& m) {
  CountAt(game, 4, 10, "Previous Population  : ", m.previousPopulation);
  CountAt(game, 6, 4, "Immigrants  :    ", m.migration.immigrants);
  CountAt(game, 7, 4, "Emigrants   :    ", m.migration.emigrants);
  CountAt(game, 6, 36, "Births    :    ", m.births);
  CountAt(game, 7, 36, "Deaths    :    ", m.deaths);
}

void ShowNewPopulation(game::Game& game, const PopulationMovements& m) {
  const game::TurnValues& v = game.turn;
  const double population = v.Population;
  const double soldiers = v.Soldiers;
  CountAt(game, 9, 2, "General Population  : ", population);
  FormattedAt(game, 9, 37, "Army Personnel  : ####,###", {soldiers});
  CountAt(game, 10, 10, "TOTAL Population     : ", population + soldiers);
  FormattedAt(game, 12, 4, "No. of Volunteer Soldiers  : ##,###       GNP/c  :  $##,###",
              {m.volunteers, static_cast<double>(v.GnpPerCapita)});
  FormattedAt(game, 13, 5, {"(Treasury  : ", game.state.MoneyPicture, ")"},
              {static_cast<double>(v.Treasury)});
}

// Prints the turn values as they are now, so MovePopulation must have finished; in AnnualReport it
// runs as the argument of this call.
void ShowPageTwo(game::Game& game, const PopulationMovements& m) {
  ShowTitle(game, " (Page 2)");
  ShowMovements(game, m);
  ShowNewPopulation(game, m);
}

bool PopulationVanished(game::Game& game) {
  const double r = game::RandomUpTo(game, 30000);
  // Only civilians count, however large the army. A country of 90,000 vanishes when the draw is
  // above 15,000.
  return 75000 + r > game.turn.Population;
}

void RemoveVanishedCountry(game::Game& game) {
  console::Console& con = game.con;
  console::WaitForEnter(con);
  console::ClearScreen(con);
  console::PrintText(con, "The VERY FEW Civilians Remaining in ");
  console::PrintText(con, NameOf(game, game.state.CurrentCountry));
  console::PrintText(con, " Have Decided to Leave for Greener Pastures!");
  console::PrintText(con, NameOf(game, game.state.CurrentCountry));
  console::PrintText(con, " Is Now Non-existent!!!");
  military::EliminateCountry(game, game.state.CurrentCountry, true);
  // This path stores the turn values itself, because the report ends here; a surviving country
  // leaves AnnualReport with them still held in game.turn.
  game::StoreTurnValues(game);
}

// A rating that has fallen to 0 or below is never raised here again.
void MoveCreditRating(game::Game& game) {
  double& rating = CurrentCell(game, CreditRating);
  if (rating <= 0) {
    rating = 0;
    return;
  }
  const double treasury = game.turn.Treasury;
  const double population = game.turn.Population;
  const double gnp = game.turn.GnpPerCapita;
  // A treasury of 900 per head and a GNP per head of 7,500 leave the rating alone. With 1,900 and
  // 8,250 it gains 1 for each, 2 in all. A result below 0 is stored as it is, and a later call
  // that finds it sets it to 0.
  rating = treasury / (1000 * population) - 0.9f + rating + (gnp / 750 - 10);
  // 1,800,000 people at a GNP per head of 7,500 allow a rating of about 141; four times the people
  // allow twice that.
  const double ceiling = std::sqrt(std::pow(2.0, gnp / 7500) * population / 1800000) * 100;
  if (rating > ceiling) rating = ceiling;
  // A GNP per head in the millions makes the ceiling infinite.
  if (rating > game::kLargestCreditRating) rating = game::kLargestCreditRating;
}

void MoveIndustriesOn(game::Game& game) {
  const double gnpShare = static_cast<double>(game.turn.GnpPerCapita) / 7500;
  const double efficiency = game.turn.ArmyEfficiency;
  const double technology = CurrentCell(game, TechnologyRating);
  const double weather = game.state.WeatherQuality;
  // Equals 1 at a GNP per head of 7,500, sales tax 10, corporate tax 30 and technology 100. The
  // share is squared, so doubling GNP quadruples growth, while higher taxes slow it.
  const double growth = gnpShare * gnpShare *
                        std::sqrt(20 / (CurrentCell(game, SalesTaxRate) + 10)) *
                        std::sqrt(50 / (CurrentCell(game, CorporateTaxRate) + 20)) *
                        game::FourthRoot(technology / 100);
  double& defense = CurrentCell(game, DefenseIndustry);
  // Efficiency 110, growth 1, and technology and defensive strength of 100 hold a condition of 100
  // steady.
  defense = std::sqrt((efficiency / 110 * growth * 100 + defense) / 200) * 100 *
            game::FourthRoot((technology + CurrentCell(game, DefensiveStrength)) / 200);
  double& other = CurrentCell(game, OtherIndustry);
  // The square root moves the condition only part of the way each year: at growth 1, a condition
  // of 62 rises to 90 and one of 100 stays.
  other = std::sqrt((100 * growth + other) / 200) * 100;
  double& agriculture = CurrentCell(game, AgricultureIndustry);
  // Weather takes the place of efficiency here: a quality of 80 gives sqrt(100) * 10 = 100, the
  // neutral value.
  agriculture = std::sqrt((std::sqrt(weather + 20) * growth * 10 + agriculture) / 200) * 100;
}

}  // namespace

// Returns false when the country has vanished and its turn must not go on. LoadTurnValues has to
// come first, since the steps after it work on game.turn.
bool AnnualReport(game::Game& game) {
  game::LoadTurnValues(game);
  ShowTitle(game, "");
  // The loan rate and the food offer both use the rating as it stood before MoveCreditRating
  // changes it at the end of the report.
  SetLoanInterestRate(game);
  SetWorldMarketFoodOffer(game);
  const Income income = CollectIncome(game);
  ShowPageOne(game, income);
  // Takes its two draws before the prompt and from the population shown by no page yet; the
  // movement itself waits for page 2.
  const Migration migration = ComputeMigration(game, income.earningsPerHead);
  console::MoveCursor(game.con, 13, 5);
  console::WaitForEnter(game.con);
  // Births, deaths and volunteers take their draws after page 1's prompt.
  ShowPageTwo(game, MovePopulation(game, migration));
  console::MoveCursor(game.con, 16, 4);
  if (PopulationVanished(game)) {
    RemoveVanishedCountry(game);
    return false;
  }
  MoveCreditRating(game);
  MoveIndustriesOn(game);
  console::MoveCursor(game.con, 13, 5);
  return true;
}

}  // namespace economy
