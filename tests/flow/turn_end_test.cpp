// The end of a country's turn: treasury interest, food ratio, GNP per
// capita, the World Market buying a cheap food offer, and the write-back.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/cycle.hpp"
#include "support/case_names.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;
using testing_support::TestGame;

double FourthRoot(double x) {
  return std::sqrt(std::sqrt(x));
}

// The state in which every factor of the economy is 1.
class NeutralEconomy : public ::testing::Test {
 protected:
  // Each input is picked to cancel its term: sales tax 15 + 60 = 75, import duty 20 + 40 = 60,
  // services 98 + 2 = 100, and food for 0.9 of the population plus the fixed tenth gives a ratio
  // of 1. The food line reads the turn's population, so it has to follow StartTurn.
  NeutralEconomy() {
    t.Cell(1, SalesTaxRate) = 15;
    t.Cell(1, ImportDutyRate) = 20;
    t.StartTurn(1);
    t.game.turn.ServicesQuality = 98;
    t.game.turn.GnpPerCapita = 7500;
    t.game.turn.FoodRatio = static_cast<float>(0.9 * static_cast<double>(t.game.turn.Population));
  }
  TestGame t{1, 1};
};

TEST_F(NeutralEconomy, EveryFactorOneGivesGnp7500PlusTheDraw) {
  // The first draw goes into the interest rate, 7.5 + 3 + 1 = 11.5, and the second is added to the
  // GNP, 7500 + 7 = 7507. Swapped draws would fail both checks.
  t.Draws({3, 7});
  const long long before = t.game.random.draws;
  game::EndCountryTurn(t.game);
  EXPECT_EQ(t.Cell(1, TreasuryInterestRate), 7500.0 / 1000 + 3 + 1);
  EXPECT_EQ(t.game.turn.FoodRatio, 1.0f);
  EXPECT_EQ(t.game.turn.GnpPerCapita, 7507.0f);
  EXPECT_EQ(t.Cell(1, GnpPerCapita), 7507);
  EXPECT_EQ(t.Cell(1, FoodRatio), 1);
  EXPECT_EQ(t.game.random.draws - before, 2);  // nothing offered: no third draw
}

TEST_F(NeutralEconomy, FeedingExactlyThePopulationGivesRatioOnePointOne) {
  // On entry FoodRatio holds the amount of food fed; EndCountryTurn replaces it with the ratio,
  // here 0.1 + 1 = 1.1.
  t.game.turn.FoodRatio = t.game.turn.Population;
  t.Draws({1, 1});
  game::EndCountryTurn(t.game);
  EXPECT_EQ(t.game.turn.FoodRatio, 1.1f);
}

// Every factor away from 1, so a factor read from the wrong place, the old
// food figure or a changed GNP in the interest rate shows.
TEST(EndCountryTurn, GnpFollowsTheEconomyFactor) {
  TestGame t(1, 1);
  t.Cell(2, DefenseIndustry) = 90;
  t.Cell(2, AgricultureIndustry) = 110;
  t.Cell(2, OtherIndustry) = 95;
  t.Cell(2, TechnologyRating) = 120;
  t.Cell(2, CorporateTaxRate) = 41;
  t.Cell(2, IncomeTaxRate) = 41;
  t.Cell(2, SalesTaxRate) = 41;
  // A negative duty is used as it is: the term becomes 60 / (-1 + 40), which is above 1.
  t.Cell(2, ImportDutyRate) = -1;
  t.StartTurn(2);
  game::TurnValues& v = t.game.turn;
  v.Population = 1000000;
  v.FoodRatio = 800000;
  v.ServicesQuality = 70;
  v.GnpPerCapita = 8000;
  t.Draws({2, 5});

  game::EndCountryTurn(t.game);

  // (100,000 + 800,000) / 1,000,000 = 0.9, narrowed to float before it enters the factor. The
  // exact comparisons below hold only if the expected value is rounded at the same points as the
  // game's.
  const float ratio = static_cast<float>((1000000.0 / 10 + 800000) / 1000000);
  const double factor = std::sqrt(90.0 / 100) * std::sqrt(110.0 / 100) * FourthRoot(120.0 / 100) *
                        FourthRoot(static_cast<double>(ratio)) * std::sqrt(75.0 / (41 + 35)) *
                        std::sqrt(75.0 / (41 + 60)) * std::sqrt(60.0 / (-1 + 40)) *
                        FourthRoot(80.0 / (41 + 50));
  // The fourth root pulls the result towards 7500, and the second draw, 5, is added after it,
  // untouched by the factor.
  const float gnp = static_cast<float>(
      7500 * FourthRoot(8000 * std::sqrt((70.0 + 2) / 100) * 95.0 / 100 * factor / 7500) + 5);
  // The rate uses the GNP from before the update: 8 + 2 + 1 = 11.
  EXPECT_EQ(t.Cell(2, TreasuryInterestRate), 8000.0 / 1000 + 2 + 1);
  EXPECT_EQ(v.FoodRatio, ratio);
  EXPECT_EQ(v.GnpPerCapita, gnp);
  EXPECT_EQ(t.Cell(2, GnpPerCapita), static_cast<double>(gnp));
  EXPECT_EQ(t.Cell(2, FoodRatio), static_cast<double>(ratio));
}

// An offer price, the third draw, and whether the World Market buys. The limit is 45 plus the draw
// and the price must be strictly below it: at draw 5 the limit is 50 and a price of 50 is refused,
// while draw 6 lets it through.
struct OfferCase {
  const char* name;
  double price;
  int draw;
  bool bought;
};

void PrintTo(const OfferCase& c, std::ostream* os) {
  *os << c.name;
}

class FoodOffer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(FoodOffer, IsBoughtWhenBelow45PlusTheDraw) {
  const OfferCase& c = GetParam();
  TestGame t(1, 1);
  t.Cell(1, FoodOfferUnits) = 12345;
  t.Cell(1, FoodOfferPrice) = c.price;
  t.StartTurn(1);
  const float treasury = t.game.turn.Treasury;
  t.Draws({1, 1, c.draw});
  const long long before = t.game.random.draws;

  game::EndCountryTurn(t.game);

  // The sum is formed in double and narrowed once, so the comparison can be exact. At price 45 the
  // sale brings in 12345 * 45 = 555,525.
  const float expected =
      c.bought ? static_cast<float>(static_cast<double>(treasury) + 12345 * c.price) : treasury;
  // The third draw is made for any offer, bought or not.
  EXPECT_EQ(t.game.random.draws - before, 3);
  EXPECT_EQ(t.game.turn.Treasury, expected);
  EXPECT_EQ(t.Cell(1, Treasury), static_cast<double>(expected));
  // A sale clears the units but leaves the price in the table.
  EXPECT_EQ(t.Cell(1, FoodOfferUnits), c.bought ? 0 : 12345);
  EXPECT_EQ(t.Cell(1, FoodOfferPrice), c.price);
}

INSTANTIATE_TEST_SUITE_P(
    EndCountryTurn, FoodOffer,
    ::testing::Values(
        OfferCase{.name = "OneBelowTheLowestLimit", .price = 45, .draw = 1, .bought = true},
        OfferCase{.name = "OneBelowTheHighestLimit", .price = 59, .draw = 15, .bought = true},
        OfferCase{.name = "AtTheHighestLimit", .price = 60, .draw = 15, .bought = false},
        OfferCase{.name = "AtTheDrawnLimit", .price = 50, .draw = 5, .bought = false},
        OfferCase{.name = "OneBelowTheDrawnLimit", .price = 50, .draw = 6, .bought = true},
        OfferCase{.name = "FractionalPrice", .price = 12.5, .draw = 1, .bought = true}),
    testing_support::ByName{});

TEST(StoreTurnValues, WritesTheEightWorkingValuesToTheCurrentRowOnly) {
  TestGame t(2, 0);
  t.StartTurn(2);
  const game::CountryTable before = t.game.table;
  // Eight different values, so two fields swapped in the write-back cannot go unnoticed.
  t.game.turn = game::TurnValues{1, 2, 3, 4, 5, 6, 7, 0.25f};
  const long long draws = t.game.random.draws;

  game::StoreTurnValues(t.game);

  const game::CountryField fields[] = {Population,     Treasury,  GnpPerCapita,    Soldiers,
                                       ArmyEfficiency, ArmyUnits, ServicesQuality, FoodRatio};
  const double values[] = {1, 2, 3, 4, 5, 6, 7, 0.25};
  // Starting from a copy of the whole table makes the comparison cover each cell of the other rows
  // and the untouched fields of row 2.
  game::CountryTable expected = before;
  for (size_t i = 0; i < 8; ++i) expected(2, fields[i]) = values[i];
  EXPECT_EQ(t.game.table.cells, expected.cells);
  EXPECT_EQ(t.game.random.draws, draws);
}

}  // namespace
