/*
 * Runs a country's annual report from start to end and checks its pages, the working values in
 * turn and the table. A test sets cells where it needs other values than the starting ones, then
 * Play scripts the thirteen draws, answers the prompts with Enter and keeps the frame shown at
 * each. Expected figures are recomputed in the order of the report's own steps and formatted with
 * the same pictures, so the comparisons are exact. The results feed each other: earnings per head
 * drive the taxes and immigration, and the new population decides whether the country vanishes.
 * Only a surviving country has its credit rating and industries moved on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console/picture.hpp"
#include "economy/economy.hpp"
#include "platform/scripted.hpp"
#include "support/case_names.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;

// The thirteen draws of a report, in the order it makes them. No two
// neighbours share a value, so a draw taken out of turn shows in a figure.
struct ReportDraws {
  int offer = 1;
  // 50 makes the factor (50 + 950) / 1000 exactly 1, so by default the earnings pass through
  // unscaled.
  int earnings = 50;
  int incomeTax = 15;
  int corporateTax = 5;
  int salesTax = 30;
  int importDuty = 7;
  int otherIncome = 60;
  int immigrants = 11;
  int emigrants = 22;
  int births = 33;
  int deaths = 44;
  int volunteers = 20;
  // The lowest vanishing limit the tests use: 75,000 + 1.
  int vanishing = 1;
};

// Formats with the picture the page uses, so blanks and digit grouping match as well as the
// number. The result is 17 characters wide, which the lengths passed to PageOne and At count on.
std::string Money(double value) {
  return console::FormatPicture(console::kMoneyPicture, {value});
}
std::string Count(double value) {
  return console::FormatPicture(console::kCountPicture, {value});
}
// Two square roots rather than pow(x, 0.25), which could differ in the last bit and break the
// exact comparisons.
double FourthRoot(double x) {
  return std::sqrt(std::sqrt(x));
}

// Alpha of three countries with the starting values and fixed army figures.
// Every prompt is answered with Enter; the screens shown at the prompts are kept.
struct ReportGame {
  ReportGame() {
    t.Cell(1, Soldiers) = 52000;
    t.Cell(1, ArmyEfficiency) = 80;
    t.Cell(1, ArmyUnits) = 500;
  }
  // Returns what the report returns: false when the country has vanished. Use a fresh ReportGame
  // for each run, because prompts is never cleared and the responder stops answering once it holds
  // three frames.
  bool Play(const ReportDraws& d = {}) {
    t.Draws({d.offer, d.earnings, d.incomeTax, d.corporateTax, d.salesTax, d.importDuty,
             d.otherIncome, d.immigrants, d.emigrants, d.births, d.deaths, d.volunteers,
             d.vanishing});
    t.platform.autoResponder =
        [this](const platform::Frame& frame) -> std::optional<platform::Key> {
      // A fourth prompt gets no key, so a report that asks more often than expected is not carried
      // along by more Enters.
      if (prompts.size() >= 3) return std::nullopt;
      prompts.push_back(frame);
      return platform::Key{platform::kEnter};
    };
    const long long before = t.game.random.draws;
    const bool goesOn = economy::AnnualReport(t.game);
    // Both checks are needed: the count catches an extra or missing draw, and the empty script
    // shows that the scripted values were the ones used.
    EXPECT_EQ(t.game.random.draws - before, 13);
    EXPECT_TRUE(t.game.random.scripted.empty());
    return goesOn;
  }
  // Text of page 1 as it stood at its prompt.
  std::string PageOne(int row, int column, size_t length) {
    // Reads the kept frame because page two has replaced page one by the time Play returns. at(0)
    // throws if the report never reached a prompt.
    return platform::FrameRow(prompts.at(0), row).substr(static_cast<size_t>(column - 1), length);
  }
  std::string At(int row, int column, size_t length) {
    return t.Row(row).substr(static_cast<size_t>(column - 1), length);
  }
  double& Cell(game::CountryField field) { return t.Cell(1, field); }

  // The responder stored inside t writes to prompts, so prompts is declared first and is destroyed
  // after t.
  std::vector<platform::Frame> prompts;
  testing_support::TestGame t{3, 0};
};

class Report : public ::testing::Test, protected ReportGame {};

// Earnings per head of the starting country with the default earnings draw.
double StartingEarnings(double gnp) {
  // For a GNP of 7,500 this is (7,500 + 10,000) / 2 = 8,750, and a sixth of it is about 1,458.33.
  // The factors of 1 are the three industries at 100.
  double earnings = (gnp * 100 / 100 * std::sqrt(100.0 / 100) * std::sqrt(100.0 / 100) + 10000) / 2;
  return earnings / 6 * (50 + 950) / 1000;
}

TEST_F(Report, PageOneShowsTheIncomeAndTheNewTreasury) {
  const ReportDraws d;
  ASSERT_TRUE(Play(d));
  const double population = 1750000;
  const double earnings = StartingEarnings(7500);
  // 0.85f stays single precision to match the exact result. The draw of 15 then raises the tax to
  // 115 percent, about 748.4 million.
  double income = population * 0.85f * earnings * 30 / 100;
  income = (100.0 + d.incomeTax) / 100 * income;
  // The draw of 5 gives (5 + 45) / 100, so half the population counts, taxed at 40 percent: about
  // 510.4 million.
  const double corporate = 100.0 / 100 * earnings * std::sqrt(100.0 / 100) *
                           ((d.corporateTax + 45.0) / 100 * population) * 40 / 100;
  const double sales = population * earnings * (d.salesTax + 50.0) / 100 * 10 / 100;
  const double duty = 7500.0 / 7500 * (population * 450) * (d.importDuty + 85.0) / 100 * 15 / 100;
  const double interest = 100000000.0 * 14 / 100;
  // A fiftieth of the old balance, 2,000,000, plus 1,750,000 x 1,010 / 10 = 176,750,000.
  const double other =
      100000000.0 / 50 + population * 100 / 100 * 100 / 100 * (d.otherIncome + 950.0) / 10;
  // The sum is formed in double precision and rounded to single once. Rounding after each item
  // could end on a neighbouring value.
  const float treasury =
      static_cast<float>(100000000.0 + interest + income + corporate + sales + duty + other);

  EXPECT_EQ(t.game.turn.Treasury, treasury);
  EXPECT_EQ(PageOne(2, 25, 23), "Year 1 Report for Alpha");
  EXPECT_EQ(prompts[0].at(2, 25).fg, 12);
  EXPECT_EQ(PageOne(4, 26, 37), "Previous Balance    " + Money(100000000));
  EXPECT_EQ(PageOne(5, 8, 10), "INCOME  : ");
  // This is the place of the subsidy line, which stays blank when no subsidy is paid.
  EXPECT_EQ(PageOne(5, 28, 37), std::string(37, ' '));
  EXPECT_EQ(PageOne(6, 26, 37), "Interest on Treas.  " + Money(interest));
  EXPECT_EQ(PageOne(7, 26, 37), "Income Tax          " + Money(income));
  EXPECT_EQ(PageOne(8, 26, 37), "Corporate Tax       " + Money(corporate));
  EXPECT_EQ(PageOne(9, 26, 37), "Sales Tax           " + Money(sales));
  EXPECT_EQ(PageOne(10, 26, 37), "Import Duty         " + Money(duty));
  EXPECT_EQ(PageOne(11, 26, 37), "Other Income        " + Money(other));
  EXPECT_EQ(PageOne(12, 46, 15), "---------------");
  EXPECT_EQ(PageOne(14, 46, 15), "===============");
  EXPECT_EQ(PageOne(7, 2, 16), "Interest Rates: ");
  EXPECT_EQ(PageOne(8, 2, 22), "On Treasury   : 14.0 %");
  EXPECT_EQ(PageOne(9, 2, 22), "On Loans      : 24.0 %");
  EXPECT_EQ(PageOne(10, 2, 16), "Current Loan  : ");
  EXPECT_EQ(PageOne(11, 5, 17), Money(0));
  EXPECT_EQ(prompts[0].at(11, 26).fg, 15);
}

// A treasury at the largest single-precision amount stays there whatever the
// year brings in, and services far above 100 (1.5 to their power is beyond
// the double range) bring the largest number of immigrants: nothing on the
// pages or in the working values becomes infinite.
TEST_F(Report, IncomeAndImmigrantsBeyondSinglePrecisionAreHeldAtItsLargest) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  Cell(Treasury) = kLargest;
  // The volunteers take 120 / 100 of a thousandth with the default draw, so about 99.88 percent of
  // the population remains, above the 0.99 bound checked below.
  Cell(ServicesQuality) = 1e6;
  ASSERT_TRUE(Play());
  EXPECT_EQ(t.game.turn.Treasury, kLargest);
  // The largest number of immigrants, less a year's volunteers.
  EXPECT_GT(t.game.turn.Population, 0.99f * kLargest);
  for (const platform::Frame& page : prompts)
    for (int row = 1; row <= platform::kRows; ++row) {
      const std::string text = platform::FrameRow(page, row);
      EXPECT_EQ(text.find("Inf"), std::string::npos) << text;
      EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
    }
}

// The prompt at row 13, column 5 covers the label; the total stays visible.
TEST_F(Report, PageOnePromptLeavesTheTotalVisible) {
  Play();
  // Four blanks, 33 characters of prompt and eight blanks fill columns 1 to 45, so the total
  // starts at column 46 like the amounts above it.
  EXPECT_EQ(PageOne(13, 1, 62), "    Please Press <Enter> to Continue." + std::string(8, ' ') +
                                    Money(t.game.turn.Treasury));
}

// The starting industries, a fed people and full services unless a case says otherwise.
struct EarningsCase {
  const char* name;
  double defense = 100, agriculture = 100, other = 100;
  double foodRatio = 1, services = 100;
  // Expected multipliers of the earnings, not inputs: the case states them so that the test need
  // not repeat the thresholds.
  double foodFactor = 1, servicesFactor = 1;
};

// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const EarningsCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportEarnings : public ::testing::TestWithParam<EarningsCase>, protected ReportGame {};

// The earnings per head show through the income tax line.
TEST_P(ReportEarnings, ScaleTheIncomeTax) {
  const EarningsCase& c = GetParam();
  Cell(DefenseIndustry) = c.defense;
  Cell(AgricultureIndustry) = c.agriculture;
  Cell(OtherIndustry) = c.other;
  Cell(FoodRatio) = c.foodRatio;
  Cell(ServicesQuality) = c.services;
  ReportDraws draws;
  // 80 instead of 50 scales the earnings by 1.03, so a report that ignored this draw would fail
  // here.
  draws.earnings = 80;
  Play(draws);
  double earnings =
      (7500.0 * c.other / 100 * std::sqrt(c.defense / 100) * std::sqrt(c.agriculture / 100) +
       10000) /
      2;
  earnings = earnings / 6 * (80 + 950) / 1000;
  earnings = c.foodFactor * earnings;
  earnings = c.servicesFactor * earnings;
  double income = 1750000.0 * 0.85f * earnings * 30 / 100;
  income = (100 + 15) / 100.0 * income;
  EXPECT_EQ(PageOne(7, 46, 17), Money(income));
}

// The food ratio acts in single precision, hence sqrt(double{0.64f}). The threshold case depends
// on that too: 0.9f lies slightly below the double 0.9, yet the people must count as fed. For
// Industries the roots are 0.8 and 0.9, so 7,500 x 0.5 x 0.72 = 2,700 and the halved sum is 6,350.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportEarnings,
    ::testing::Values(
        EarningsCase{.name = "Starting"},
        EarningsCase{.name = "Industries", .defense = 64, .agriculture = 81, .other = 50},
        EarningsCase{
            .name = "HungryPeople", .foodRatio = 0.64, .foodFactor = std::sqrt(double{0.64f})},
        EarningsCase{.name = "FedAtTheSingleThreshold", .foodRatio = 0.9},
        EarningsCase{
            .name = "FedJustBelow", .foodRatio = 0.89, .foodFactor = std::sqrt(double{0.89f})},
        EarningsCase{.name = "PoorServices", .services = 50, .servicesFactor = 0.5},
        EarningsCase{.name = "GoodServicesAddNothing", .services = 150}),
    testing_support::ByName{});

struct SubsidyCase {
  const char* name;
  // A plain function pointer, so the lambdas in the cases cannot capture and must reach the game
  // through their argument.
  void (*change)(ReportGame&);
  bool paid;
};

void PrintTo(const SubsidyCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportSubsidy : public ::testing::TestWithParam<SubsidyCase>, protected ReportGame {};

// A small, poor country with hardly an army, low taxes and credit.
TEST_P(ReportSubsidy, IsPaidOnlyWhenEveryConditionHolds) {
  t.game.state.SubsidiesOption = 1;
  // Land, GNP, army and population each sit one below their limit, and the failing cases set
  // exactly the limit: 4,999 acres of the range still pass while 5,000 does not.
  Cell(Land) = 4999;
  Cell(GnpPerCapita) = 7499;
  Cell(ArmyUnits) = 99;
  Cell(Population) = 799999;
  Cell(CreditRating) = 50;
  Cell(TreasuryInterestRate) = 5;
  for (int k = 0; k < 4; ++k) Cell(game::TaxField(k)) = 10;
  GetParam().change(*this);
  Play();
  // The subsidy joins the balance before interest is worked out: 5 percent of 200,000,000 is
  // 10,000,000 instead of 5,000,000. The previous balance is still shown without it.
  const double paid = GetParam().paid ? 100000000 : 0;
  EXPECT_EQ(PageOne(4, 26, 37), "Previous Balance    " + Money(100000000));
  EXPECT_EQ(PageOne(6, 26, 37), "Interest on Treas.  " + Money((100000000 + paid) * 5 / 100));
  if (GetParam().paid) {
    EXPECT_EQ(PageOne(5, 28, 37), "Wrld Mrkt Subsidy   " + Money(100000000));
  } else {
    EXPECT_EQ(PageOne(5, 28, 37), std::string(37, ' '));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportSubsidy,
    ::testing::Values(
        SubsidyCase{.name = "AllHold", .change = [](ReportGame&) {}, .paid = true},
        SubsidyCase{.name = "OptionOff",
                    .change = [](ReportGame& g) { g.t.game.state.SubsidiesOption = 0; },
                    .paid = false},
        SubsidyCase{
            .name = "Land", .change = [](ReportGame& g) { g.Cell(Land) = 5000; }, .paid = false},
        SubsidyCase{.name = "Gnp",
                    .change = [](ReportGame& g) { g.Cell(GnpPerCapita) = 7500; },
                    .paid = false},
        SubsidyCase{.name = "Army",
                    .change = [](ReportGame& g) { g.Cell(ArmyUnits) = 100; },
                    .paid = false},
        SubsidyCase{.name = "Population",
                    .change = [](ReportGame& g) { g.Cell(Population) = 800000; },
                    .paid = false},
        SubsidyCase{.name = "Taxes",
                    .change =
                        [](ReportGame& g) {
                          for (int k = 0; k < 4; ++k) g.Cell(game::TaxField(k)) = 30;
                        },
                    .paid = false},
        SubsidyCase{.name = "NoCredit",
                    .change = [](ReportGame& g) { g.Cell(CreditRating) = 0; },
                    .paid = false}),
    testing_support::ByName{});

struct CreditTermsCase {
  double rating;
  double loanRate;
  double foodPrice;
  double foodUnits;
};

void PrintTo(const CreditTermsCase& c, std::ostream* os) {
  *os << "credit rating " << c.rating;
}

class ReportCreditTerms : public ::testing::TestWithParam<CreditTermsCase>, protected ReportGame {};

// Base rate 9, world food price 60, offer draw 7.
TEST_P(ReportCreditTerms, SetTheLoanRateAndTheWorldMarketOffer) {
  const CreditTermsCase& c = GetParam();
  Cell(CreditRating) = c.rating;
  // A value the formula does not give for these ratings, so finding 33 afterwards proves that the
  // rate was left untouched, as it is for a rating of 0.
  Cell(LoanInterestRate) = 33;
  ReportDraws draws;
  draws.offer = 7;
  Play(draws);
  EXPECT_EQ(Cell(LoanInterestRate), c.loanRate);
  EXPECT_EQ(t.Cell(0, FoodOfferPrice), c.foodPrice);
  EXPECT_EQ(t.Cell(0, FoodOfferUnits), c.foodUnits);
}

// Rating 100 gives 9 + 105 / 7 = 24 and rating 205 gives the base rate 9. At 240 the same line
// would fall to 4, but the rate stops at 9. The food price rises by three for each point lost
// between 100 and 95 and never drops below 60 here. A country without credit brings the offer down
// to 0 units.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportCreditTerms,
    ::testing::Values(
        CreditTermsCase{.rating = 100, .loanRate = 24, .foodPrice = 105, .foodUnits = 50000700},
        CreditTermsCase{
            .rating = 95, .loanRate = 9 + 110.0 / 7, .foodPrice = 120, .foodUnits = 50000700},
        CreditTermsCase{.rating = 205, .loanRate = 9, .foodPrice = 60, .foodUnits = 50000700},
        CreditTermsCase{.rating = 240, .loanRate = 9, .foodPrice = 60, .foodUnits = 50000700},
        CreditTermsCase{.rating = 0, .loanRate = 33, .foodPrice = 405, .foodUnits = 0}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names and wants them
      // unique. A negative rating, or two ratings with the same whole part, would therefore break
      // the suite.
      return "Rating" + std::to_string(static_cast<int>(info.param.rating));
    });

// GNP 7,000 makes the emigrants fractional: the floor comes before the factor.
TEST_F(Report, PageTwoShowsThePopulationMovements) {
  Cell(GnpPerCapita) = 7000;
  const ReportDraws d;
  ASSERT_TRUE(Play(d));
  const double gnp = 7000;
  const double start = 1750000;
  const double earnings = StartingEarnings(gnp);
  double immigrants = start / 20 * std::sqrt(earnings * 6 / gnp) * std::sqrt(30 / (30 + 10.0)) *
                      std::sqrt(100.0 / 100) * 1.0 * (10000 / 10000.0) *
                      FourthRoot((start / 100) / (1000 + 20000.0)) * std::sqrt(gnp / 7500) *
                      std::pow(1.5, 100 / 100.0) * (d.immigrants + 950.0) / 1000;
  immigrants = 180 / (start / 10000) * immigrants;
  // The computed figure is averaged with a twentieth of the population, here 87,500, and floored
  // only after that.
  immigrants = std::floor((immigrants + start / 20) / 2);
  double emigrants =
      std::floor((start / 20) * ((start / 20) / immigrants) * (d.emigrants + 950.0) / 1000);
  emigrants = 7500 / gnp * emigrants;
  // The factor 7,500 / 7,000 is 15 / 14, so a floored count divisible by 14 would stay whole and
  // the test could not tell the two orders apart. This stops the test in that event.
  ASSERT_NE(emigrants, std::floor(emigrants));
  // The population is rounded to single precision after each movement, and the next step starts
  // from the rounded value. Keeping doubles all the way could shift the later floors.
  const double migrated = static_cast<float>(start + (immigrants - emigrants));
  // Soldiers count for births and for the first part of the deaths, while the last part, migrated
  // / 1000, covers civilians alone.
  const double people = migrated + 52000;
  const double births = std::floor(people / 67 * 1.0 * 1.0 * (d.births + 950.0) / 1000);
  const double deaths =
      std::floor(people / 100 * 1.0 / 2.0 * (d.deaths + 950.0) / 1000 + migrated / 1000);
  const double born = static_cast<float>(migrated + (births - deaths));
  // Volunteers come out of the population after births and deaths and move to the soldiers, so the
  // total is kept apart from rounding. With the draw of 20 they are 0.12 percent.
  const double volunteers = born / 1000 * (100.0 + d.volunteers) / 100;
  const float soldiers = static_cast<float>(52000 + volunteers);
  const float population = static_cast<float>(born - volunteers);

  EXPECT_EQ(t.game.turn.Population, population);
  EXPECT_EQ(t.game.turn.Soldiers, soldiers);
  EXPECT_EQ(At(2, 25, 32), "Year 1 Report for Alpha (Page 2)");
  // 1,750,000 civilians and 52,000 soldiers: the figure before this year's movements.
  EXPECT_EQ(At(4, 10, 36), "Previous Population  : " + Count(1802000));
  EXPECT_EQ(At(6, 4, 30), "Immigrants  :    " + Count(immigrants));
  EXPECT_EQ(At(7, 4, 30), "Emigrants   :    " + Count(emigrants));
  EXPECT_EQ(At(6, 36, 28), "Births    :    " + Count(births));
  EXPECT_EQ(At(7, 36, 28), "Deaths    :    " + Count(deaths));
  EXPECT_EQ(At(9, 2, 35), "General Population  : " + Count(population));
  EXPECT_EQ(At(9, 37, 26),
            console::FormatPicture("Army Personnel  : ####,###", {static_cast<double>(soldiers)}));
  EXPECT_EQ(At(10, 10, 36), "TOTAL Population     : " + Count(static_cast<double>(population) +
                                                              static_cast<double>(soldiers)));
  EXPECT_EQ(At(12, 4, 59),
            console::FormatPicture("No. of Volunteer Soldiers  : ##,###       GNP/c  :  $##,###",
                                   {volunteers, gnp}));
  EXPECT_EQ(At(13, 5, 31), "(Treasury  : " + Money(t.game.turn.Treasury) + ")");
  EXPECT_EQ(t.game.con.screen.CursorRow(), 13);
  EXPECT_EQ(t.game.con.screen.CursorColumn(), 5);
}

// With nobody fed beyond the minimum and no services, deaths would outnumber
// the living: they stop at the whole population, which then vanishes.
TEST_F(Report, DeathsNeverExceedTheLivingPopulation) {
  // The ten million soldiers raise the death count far above what 200,000 civilians can bear,
  // since deaths are reckoned on both but taken from the civilians.
  Cell(Population) = 200000;
  Cell(Soldiers) = 10000000;
  Cell(FoodRatio) = 0.1;
  Cell(ServicesQuality) = 0;
  EXPECT_FALSE(Play());
  EXPECT_EQ(t.Cell(1, Population), 0);
  // Read from the second prompt because the vanishing message follows page two. The offsets 35 and
  // 1 are columns 36 and 2 counted from 0.
  const platform::Frame& pageTwo = prompts.at(1);
  EXPECT_EQ(platform::FrameRow(pageTwo, 6).substr(35, 28), "Births    :    " + Count(0));
  EXPECT_EQ(platform::FrameRow(pageTwo, 9).substr(1, 35), "General Population  : " + Count(0));
}

// The population the vanishing test sees, from a report run on its own.
float PopulationAtTheTest(double start) {
  // The vanishing draw is the last of the thirteen, so the population found here is the same for
  // any value of it. Callers must use the same land and starting population for the result to
  // apply.
  ReportGame g;
  g.Cell(Population) = start;
  g.Cell(Land) = 2000;
  g.Play();
  return g.t.game.turn.Population;
}

TEST(ReportVanishing, HappensWhenTheDrawPlus75000ExceedsThePopulation) {
  const float population = PopulationAtTheTest(90000);
  // The two bounds keep the population between the limits for the draws 1 and 30,000, so that both
  // outcomes can be reached by choosing the draw.
  ASSERT_GT(population, 75001);
  ASSERT_LT(population, 105000);
  // With a population of 90,500.5 this would be 15,500: the limit 90,500 is not above the
  // population and the country stays, while 15,501 makes it vanish.
  const int stays = static_cast<int>(std::floor(population - 75000.0));
  for (int draw : {stays, stays + 1}) {
    SCOPED_TRACE(draw);
    ReportGame g;
    g.Cell(Population) = 90000;
    g.Cell(Land) = 2000;
    ReportDraws draws;
    draws.vanishing = draw;
    EXPECT_EQ(g.Play(draws), draw == stays);
    EXPECT_EQ(g.Cell(Eliminated), draw == stays ? game::kInTheGame : game::kOutOfTheGame);
  }
}

TEST(ReportVanishing, SmallPopulationAlwaysVanishesLargeOneNever) {
  ASSERT_LT(PopulationAtTheTest(60000), 75001);
  // At least 105,000 is enough, because the limit must exceed the population: even 75,000 + 30,000
  // does not exceed it.
  ASSERT_GE(PopulationAtTheTest(200000), 105000);
  ReportGame small;
  small.Cell(Population) = 60000;
  small.Cell(Land) = 2000;
  EXPECT_FALSE(small.Play());
  ReportGame large;
  large.Cell(Population) = 200000;
  large.Cell(Land) = 2000;
  ReportDraws draws;
  draws.vanishing = 30000;
  EXPECT_TRUE(large.Play(draws));
}

// The country is removed and its working values reach the table; the credit
// rating and the industries are not moved on.
TEST_F(Report, VanishedCountryIsRemovedWithItsMessage) {
  Cell(Population) = 60000;
  Cell(Land) = 2000;
  EXPECT_FALSE(Play());
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(platform::FrameRow(prompts[1], 16).substr(3, 33), "Please Press <Enter> to Continue.");
  EXPECT_EQ(t.Trimmed(1), "The VERY FEW Civilians Remaining in Alpha");
  EXPECT_EQ(t.Row(2).substr(0, 72),
            " Have Decided to Leave for Greener Pastures!Alpha Is Now Non-existent!!!");
  EXPECT_EQ(Cell(Eliminated), game::kOutOfTheGame);
  // The working values must be written back although the report ends early. The rating and
  // industries below still hold their starting values, which shows that the later steps were
  // skipped.
  EXPECT_EQ(Cell(Population), t.game.turn.Population);
  EXPECT_EQ(Cell(Soldiers), t.game.turn.Soldiers);
  EXPECT_EQ(Cell(Treasury), t.game.turn.Treasury);
  EXPECT_EQ(Cell(CreditRating), 100);
  EXPECT_EQ(Cell(DefenseIndustry), 100);
  EXPECT_EQ(Cell(OtherIndustry), 100);
}

struct CreditCase {
  const char* name;
  double rating;
  double gnp;
  // Formula and Negative both expect the plain formula. Zero covers a rating that was already 0 or
  // below before the report; a rating driven below 0 during this report keeps its negative value.
  enum { Formula, Ceiling, Negative, Zero } result;
};

void PrintTo(const CreditCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportCredit : public ::testing::TestWithParam<CreditCase>, protected ReportGame {};

TEST_P(ReportCredit, MovesTheRatingOnByAYear) {
  const CreditCase& c = GetParam();
  Cell(CreditRating) = c.rating;
  Cell(GnpPerCapita) = c.gnp;
  ASSERT_TRUE(Play());
  const double treasury = t.game.turn.Treasury;
  const double population = t.game.turn.Population;
  // With the starting values the treasury adds about 1.04 and the GNP term is 0, so 100 becomes
  // roughly 100.14, well under the ceiling of about 141. A GNP of 1,500 makes the last term 2 - 10
  // = -8, which takes a rating of 1 below 0.
  const double formula = treasury / (1000 * population) - 0.9f + c.rating + (c.gnp / 750 - 10);
  const double ceiling = std::sqrt(std::pow(2.0, c.gnp / 7500) * population / 1800000) * 100;
  switch (c.result) {
    case CreditCase::Formula:
      // The assertions on formula and ceiling confirm that the inputs really lead to the branch
      // the case is named for, before the result is compared.
      ASSERT_LE(formula, ceiling);
      EXPECT_EQ(Cell(CreditRating), formula);
      break;
    case CreditCase::Negative:
      ASSERT_LT(formula, 0);
      EXPECT_EQ(Cell(CreditRating), formula);
      break;
    case CreditCase::Ceiling:
      ASSERT_GT(formula, ceiling);
      EXPECT_EQ(Cell(CreditRating), ceiling);
      break;
    case CreditCase::Zero:
      EXPECT_EQ(Cell(CreditRating), 0);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportCredit,
    ::testing::Values(
        CreditCase{.name = "Formula", .rating = 100, .gnp = 7500, .result = CreditCase::Formula},
        CreditCase{.name = "Ceiling", .rating = 300, .gnp = 7500, .result = CreditCase::Ceiling},
        CreditCase{
            .name = "DrivenNegative", .rating = 1, .gnp = 1500, .result = CreditCase::Negative},
        CreditCase{.name = "ZeroStays", .rating = 0, .gnp = 7500, .result = CreditCase::Zero},
        CreditCase{
            .name = "NegativeBecomesZero", .rating = -5, .gnp = 7500, .result = CreditCase::Zero}),
    testing_support::ByName{});

// At GNP 7,500, sales tax 10, corporate tax 30 and technology 100 the growth
// is exactly 1: other industry and agriculture (weather 80) stay at 100.
TEST_F(Report, IndustriesGrowWithUnitGrowth) {
  // 30 makes the corporate factor sqrt(50 / (30 + 20)) = 1. Defense still falls, to about 92.9,
  // because it is weighted by the army efficiency of 80 over 110.
  Cell(CorporateTaxRate) = 30;
  ASSERT_TRUE(Play());
  EXPECT_EQ(Cell(OtherIndustry), 100);
  EXPECT_EQ(Cell(AgricultureIndustry), 100);
  EXPECT_EQ(Cell(DefenseIndustry), std::sqrt((80.0 / 110 * 1 * 100 + 100) / 200) * 100 * 1.0);
}

TEST_F(Report, IndustriesGrowWithTheEconomy) {
  // The inputs leave their starting values so that each factor matters. Technology and defensive
  // strength also scale the defense industry through the fourth root of 220 / 200.
  Cell(GnpPerCapita) = 6000;
  Cell(SalesTaxRate) = 20;
  Cell(CorporateTaxRate) = 40;
  Cell(TechnologyRating) = 150;
  Cell(DefensiveStrength) = 70;
  Cell(ArmyEfficiency) = 90;
  Cell(DefenseIndustry) = 120;
  Cell(AgricultureIndustry) = 90;
  Cell(OtherIndustry) = 70;
  t.game.state.WeatherQuality = 60;
  ASSERT_TRUE(Play());
  // About 0.528: 0.64 from the GNP, 0.816 from sales tax 20, 0.913 from corporate tax 40 and 1.107
  // from technology 150. Other industry then moves from 70 to about 78.4, as the root of the mean
  // of 52.8 and 70 over 100.
  const double growth = (6000.0 / 7500) * (6000.0 / 7500) * std::sqrt(20 / (20 + 10.0)) *
                        std::sqrt(50 / (40 + 20.0)) * FourthRoot(150.0 / 100);
  EXPECT_EQ(Cell(DefenseIndustry), std::sqrt((90.0 / 110 * growth * 100 + 120) / 200) * 100 *
                                       FourthRoot((150.0 + 70) / 200));
  EXPECT_EQ(Cell(OtherIndustry), std::sqrt((100 * growth + 70) / 200) * 100);
  EXPECT_EQ(Cell(AgricultureIndustry),
            std::sqrt((std::sqrt(60.0 + 20) * growth * 10 + 90) / 200) * 100);
}

}  // namespace
