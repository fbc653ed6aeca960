// The opening of a year (title, draws, weather line, army copy, world food
// price), the turn order shuffle, and the skipping of eliminated countries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/cycle.hpp"
#include "support/case_names.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;
using testing_support::TestGame;

// Reads positions 1 up to the number of countries, because position 0 of TurnOrder holds no
// country. Element 0 of the result is therefore the country that moves first.
std::vector<int> Order(const game::Game& g) {
  std::vector<int> order;
  for (int pos = 1; pos <= game::CountryCountOf(g); ++pos)
    order.push_back(static_cast<int>(g.TurnOrder[static_cast<size_t>(pos)]));
  return order;
}

// The scripted results are used in the order OpenYear asks for them. The base rate becomes 7 + 3 =
// 10. The weather is 100 - 5 - 7 = 88, from the third and fourth weather draws alone: the 20 and
// the 10 leave no trace in it.
TEST(OpenYear, TitleDrawsWeatherLineAndPrompt) {
  TestGame t(2, 1);
  t.Draws({3, 20, 10, 5, 7, 2});  // base rate, weather a b c d, food price
  t.platform.Type("\r");
  game::OpenYear(t.game);
  EXPECT_EQ(t.game.state.Year, 2);
  EXPECT_EQ(t.game.state.BaseInterestRate, 10);
  EXPECT_EQ(t.game.state.WeatherQuality, 88);
  EXPECT_EQ(t.game.state.WorldFoodPrice, 52);  // 2 + 48 + 12 / 5, rounded
  EXPECT_EQ(t.Trimmed(2), std::string(24, ' ') + "     Year  2");
  // Twenty-nine blanks come before the title, so column 30 holds the Y of "Year".
  EXPECT_EQ(t.CellAt(2, 30).fg, 12);
  EXPECT_EQ(t.Trimmed(4), std::string(13, ' ') + "Weather Quality (in Percent)  :  88 %");
  EXPECT_EQ(t.Row(5).substr(24, 19), "ARMY STATISTICS  : ");
  EXPECT_EQ(t.Row(16).substr(12, 33), "Please Press <Enter> to Continue.");
  // The one Enter typed above must have been taken by the prompt, neither left over nor asked for
  // twice.
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
  std::vector<int> order = Order(t.game);
  // The six scripted results are spent before the shuffle, so the order itself is not fixed here.
  // Sorting checks only that each country still appears exactly once.
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(OpenYear, CopiesTheArmyOfEveryCountryEliminatedOrNot) {
  TestGame t(2, 1);
  t.Cell(2, Eliminated) = game::kOutOfTheGame;
  t.Cell(2, ArmyEfficiency) = 77;
  t.Cell(2, ArmyUnits) = 333;
  t.Cell(3, ArmyUnits) = 4321;
  t.platform.Type("\r");
  game::OpenYear(t.game);
  for (int row = 1; row <= 3; ++row) {
    // Column 0 of the copy holds the efficiency and column 1 the units, under the same row number
    // as in the country table.
    EXPECT_EQ(t.game.ArmyThisYear[static_cast<size_t>(row)][0], t.Cell(row, ArmyEfficiency));
    EXPECT_EQ(t.game.ArmyThisYear[static_cast<size_t>(row)][1], t.Cell(row, ArmyUnits));
  }
  // The loop compares the copy with the table as it stands after OpenYear, so it would also pass
  // if both had been changed alike. The literal shows that the eliminated country's 333 units came
  // through.
  EXPECT_EQ(t.game.ArmyThisYear[2][1], 333);
}

// The scripted results ignore the limit of a draw; the generator itself
// shows that each weather draw is limited by the one before.
TEST(OpenYear, WeatherDrawsAreNested) {
  for (uint32_t seed : {5u, 77u, 2024u}) {
    TestGame t(2, 0);
    t.game.random.Seed(seed);
    game::Random replica;
    replica.Seed(seed);
    // Each call takes one number from the replica, so the calls below must follow the order of the
    // draws in OpenYear. One call too many or out of place would shift every later value.
    auto next = [&replica](double limit) {
      return static_cast<double>(
          game::RandomUpToFrom(replica.NextUniform(), static_cast<float>(limit)));
    };
    const double rate = next(4);
    const double a = next(70);
    const double b = next(a);
    // The first two weather draws count only through the limits they set: c can't exceed b, nor b
    // exceed a. The fourth draw has its own limit of 25.
    const double c = next(b);
    const double d = next(25);
    t.platform.Type("\r");
    game::OpenYear(t.game);
    EXPECT_EQ(t.game.state.BaseInterestRate, 7 + rate) << "seed " << seed;
    EXPECT_EQ(t.game.state.WeatherQuality, 100 - c - d) << "seed " << seed;
  }
}

struct WeatherCase {
  const char* name;
  int a, b, c, d;
  int expected;
};

void PrintTo(const WeatherCase& c, std::ostream* os) {
  *os << c.name;
}

class Weather : public ::testing::TestWithParam<WeatherCase> {};

// The cases give 100 - 70 - 25 = 5, 100 - 1 - 1 = 98 and 100 - 3 - 10 = 87. In the last one a and
// b differ from c, so using either of them instead would fail.
TEST_P(Weather, IsHundredLessTheThirdAndFourthDraws) {
  const WeatherCase& w = GetParam();
  TestGame t(2, 0);
  // The leading and trailing 1 feed the base rate and the food price, which are drawn before and
  // after the weather.
  t.Draws({1, w.a, w.b, w.c, w.d, 1});
  t.platform.Type("\r");
  game::OpenYear(t.game);
  EXPECT_EQ(t.game.state.WeatherQuality, w.expected);
}

INSTANTIATE_TEST_SUITE_P(
    OpenYear, Weather,
    ::testing::Values(
        WeatherCase{.name = "Worst", .a = 70, .b = 70, .c = 70, .d = 25, .expected = 5},
        WeatherCase{.name = "Best", .a = 1, .b = 1, .c = 1, .d = 1, .expected = 98},
        WeatherCase{.name = "Nested", .a = 40, .b = 12, .c = 3, .d = 10, .expected = 87}),
    testing_support::ByName{});

struct NoOfferCase {
  const char* name;
  int weather;
  int draw;
  int expected;
};

// GoogleTest finds this overload by argument type and prints the case name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const NoOfferCase& c, std::ostream* os) {
  *os << c.name;
}

class FoodPriceWithoutOffers : public ::testing::TestWithParam<NoOfferCase> {};

// The base price is the draw + 48 + (100 - weather) / 5, rounded. Weather 98 with draw 1 gives
// 49.4, so 49; weather 5 with draw 5 gives 5 + 48 + 19 = 72.
TEST_P(FoodPriceWithoutOffers, IsTheBasePriceFromOneDraw) {
  const NoOfferCase& c = GetParam();
  TestGame t(3, 0);
  t.game.state.WeatherQuality = static_cast<int16_t>(c.weather);
  t.Draws({c.draw});
  // The counter is compared as a difference, so draws made while the game was set up don't matter.
  const long long before = t.game.random.draws;
  EXPECT_EQ(game::ComputeWorldFoodPrice(t.game), c.expected);
  EXPECT_EQ(t.game.random.draws - before, 1);
}

INSTANTIATE_TEST_SUITE_P(
    ComputeWorldFoodPrice, FoodPriceWithoutOffers,
    ::testing::Values(
        NoOfferCase{.name = "GoodWeatherLowDraw", .weather = 98, .draw = 1, .expected = 49},
        NoOfferCase{.name = "GoodWeatherHighDraw", .weather = 98, .draw = 5, .expected = 53},
        NoOfferCase{.name = "BadWeatherLowDraw", .weather = 5, .draw = 1, .expected = 68},
        NoOfferCase{.name = "BadWeatherHighDraw", .weather = 5, .draw = 5, .expected = 72},
        NoOfferCase{.name = "TheStartingWeather", .weather = 80, .draw = 3, .expected = 55}),
    testing_support::ByName{});

struct Offer {
  int row;
  double units;
  double price;
};

struct OfferCase {
  const char* name;
  int weather;
  std::vector<Offer> offers;
  std::vector<int> draws;
  int expected;
  // Two when at least one offer counts, as a second draw is then added to the weighted average;
  // one when the base price stands alone.
  int drawsUsed;
};

void PrintTo(const OfferCase& c, std::ostream* os) {
  *os << c.name;
}

class FoodPriceWithOffers : public ::testing::TestWithParam<OfferCase> {};

// The notional offer is 100,000,000 units at the base price, so small offers hardly move the
// average. In CappedAt999 the real offer is ten times larger and the average passes 90,000, which
// the limit cuts to 999. An offer in row 0, or one with no units, leaves the base price of 3 + 48
// + 4 = 55.
TEST_P(FoodPriceWithOffers, WeighsTheOffersAgainstTheNotionalOffer) {
  const OfferCase& c = GetParam();
  TestGame t(3, 0);
  t.game.state.WeatherQuality = static_cast<int16_t>(c.weather);
  for (const Offer& o : c.offers) {
    t.Cell(o.row, FoodOfferUnits) = o.units;
    t.Cell(o.row, FoodOfferPrice) = o.price;
  }
  for (int d : c.draws) t.game.random.scripted.push_back(d);
  const long long before = t.game.random.draws;
  EXPECT_EQ(game::ComputeWorldFoodPrice(t.game), c.expected);
  EXPECT_EQ(t.game.random.draws - before, c.drawsUsed);
}

// Weighted: base 54; (400,000,000 + 80,000,000 + 54 x 10^8) / 103,000,000 = 57.09, + 4.
// Half to even: base 50; (51 x 10^8 + 50 x 10^8) / (2 x 10^8) = 50.5, + 2 = 52.5.
INSTANTIATE_TEST_SUITE_P(
    ComputeWorldFoodPrice, FoodPriceWithOffers,
    ::testing::Values(OfferCase{.name = "Weighted",
                                .weather = 80,
                                .offers = {{.row = 1, .units = 2000000, .price = 200},
                                           {.row = 2, .units = 1000000, .price = 80}},
                                .draws = {2, 4},
                                .expected = 61,
                                .drawsUsed = 2},
                      OfferCase{.name = "HalfToEven",
                                .weather = 95,
                                .offers = {{.row = 3, .units = 100000000, .price = 51}},
                                .draws = {1, 2},
                                .expected = 52,
                                .drawsUsed = 2},
                      OfferCase{.name = "CappedAt999",
                                .weather = 80,
                                .offers = {{.row = 1, .units = 1000000000, .price = 100000}},
                                .draws = {3, 3},
                                .expected = 999,
                                .drawsUsed = 2},
                      OfferCase{.name = "WorldMarketOfferNotCounted",
                                .weather = 80,
                                .offers = {{.row = 0, .units = 500000000, .price = 900}},
                                .draws = {3},
                                .expected = 55,
                                .drawsUsed = 1},
                      OfferCase{.name = "PriceWithoutUnitsNotCounted",
                                .weather = 80,
                                .offers = {{.row = 2, .units = 0, .price = 500}},
                                .draws = {3},
                                .expected = 55,
                                .drawsUsed = 1}),
    testing_support::ByName{});

// Each exchange uses two draws, the positions to swap, and equal positions change nothing. In the
// second case 1,2 swaps the countries and 2,1 swaps them back, so the order ends as it began.
TEST(ShuffleTurnOrder, TwoCountriesMakeFourExchanges) {
  struct Case {
    std::vector<int> draws;
    std::vector<int> order;
  };
  const std::vector<Case> cases = {
      {{1, 2, 1, 1, 2, 2, 1, 1}, {2, 1}},
      {{1, 2, 2, 1, 1, 1, 1, 1}, {1, 2}},
      {{2, 2, 2, 1, 1, 1, 1, 1}, {2, 1}},
  };
  for (const Case& c : cases) {
    // A new game for each case keeps unused scripted results from running into the next one.
    TestGame t(2, 0);
    t.game.TurnOrder[0] = 7;  // position 0 is never touched
    for (int d : c.draws) t.game.random.scripted.push_back(d);
    const long long before = t.game.random.draws;
    game::ShuffleTurnOrder(t.game);
    EXPECT_EQ(Order(t.game), c.order);
    EXPECT_EQ(t.game.random.draws - before, 8);
    EXPECT_EQ(t.game.TurnOrder[0], 7);
  }
}

TEST(ShuffleTurnOrder, StartsFromTheIdentityAndExchangesInDrawOrder) {
  TestGame t(3, 0);
  // This leftover order must be discarded. Starting from 3, 1, 2 the same draws would end in 1, 2,
  // 3.
  t.game.TurnOrder = {0, 3, 1, 2};
  // From 1, 2, 3 the swap of positions 1 and 2 gives 2, 1, 3, and that of positions 2 and 3 gives
  // 2, 3, 1. The remaining pairs are equal and do nothing. Taken in the opposite order, the two
  // swaps would give 3, 1, 2.
  t.Draws({1, 2, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1});
  game::ShuffleTurnOrder(t.game);
  EXPECT_EQ(Order(t.game), (std::vector<int>{2, 3, 1}));
}

// Nothing is scripted here, so the generator decides. Both bounds are strict: a shuffle that
// always swaps fails as surely as one that never does.
TEST(ShuffleTurnOrder, BothOrdersOfTwoCountriesOccur) {
  TestGame t(2, 0);
  int swapped = 0;
  for (int i = 0; i < 40; ++i) {
    game::ShuffleTurnOrder(t.game);
    const std::vector<int> order = Order(t.game);
    ASSERT_TRUE(order == (std::vector<int>{1, 2}) || order == (std::vector<int>{2, 1}));
    if (order[0] == 2) ++swapped;
  }
  EXPECT_GT(swapped, 0);
  EXPECT_LT(swapped, 40);
}

TEST(PlayTurns, EliminatedCountriesGetNoTurn) {
  TestGame t(1, 2);
  for (int row = 1; row <= 3; ++row) t.Cell(row, Eliminated) = game::kOutOfTheGame;
  t.game.TurnOrder = {0, 3, 1, 2};
  // A full copy of the table, taken before the turns, so that a change to any cell shows.
  const game::CountryTable before = t.game.table;
  const long long draws = t.game.random.draws;
  game::PlayTurns(t.game);
  EXPECT_EQ(t.game.random.draws, draws);
  EXPECT_EQ(t.game.table.cells, before.cells);
  // The skipped positions are still walked through: the state ends at the last position, 3, and at
  // the country standing there, 2.
  EXPECT_EQ(t.game.state.TurnPosition, 3);
  EXPECT_EQ(t.game.state.CurrentCountry, 2);
}

}  // namespace
