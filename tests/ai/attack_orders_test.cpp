// The attack orders of a computer country (the last phase of its turn).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/computer_phases.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;
using testing_support::TestGame;

// Checks how a computer country sends its free army units against the others. The tests set up one
// turn, queue the random draws, run GiveAttackOrders through the fixture and compare the units
// sent, the units still free and often the number of draws read. Draws are read strictly in order:
// weather, strategy review, then in year 1 a target and a percentage. In later years they decide
// between the strongest country and a random one, then whether a second order follows and against
// whom. A step that is skipped reads no draw, so the count shows where the orders stopped.
constexpr int kMe = 2;
constexpr double kFree = 505;

// Widening keeps the exact float value, so F(0.6f) is slightly above 0.6. 505 times F(0.6f) is
// therefore just over 303 and floors to 303.
double F(float value) {
  return static_cast<double>(value);
}

// Four countries; country 2 plays, in year 2, with good weather and 505 free
// units. Country 3 is the strongest of the others unless a test says otherwise.
// Table tests call SetUp again for every case.
class AttackOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    t.StartTurn(kMe);
    t.game.state.Year = 2;
    t.game.state.WeatherQuality = 80;
    // The strategy review reads this field, while the orders take their units from Free(). With a
    // review draw of 100 the strategy can change only above 550 or below 200 units, so 505 leaves
    // it as the test gave it.
    t.game.turn.ArmyUnits = 505;
    Free() = kFree;
    for (auto& orders : t.game.AttackMatrix) orders.fill(0);
    // A case that stops early leaves scripted draws unread, and the next case would take them for
    // its own weather draw.
    t.game.random.scripted.clear();
    for (int row = 1; row <= 4; ++row) {
      t.Cell(row, Eliminated) = game::kInTheGame;
      SetStrength(row, 100);
    }
    // Has to follow the loop, which puts every row at 100.
    SetStrength(3, 300);
  }
  // Strength units x 100 x 100 / 100.
  void SetStrength(int row, double units) {
    t.Cell(row, ArmyUnits) = units;
    t.Cell(row, ArmyEfficiency) = 100;
    t.Cell(row, DefensiveStrength) = 100;
  }
  // Units not yet sent. An order subtracts what it sends from here, so the tests can check both
  // sides of the transfer.
  double& Free() { return t.game.ArmyThisYear[kMe][1]; }
  double Sent(int target) { return t.game.AttackMatrix[kMe][static_cast<size_t>(target)]; }
  // Column 0 is added as well, although the countries start at 1, so units booked there would not
  // go unnoticed.
  double SentInTotal() {
    double total = 0;
    for (int target = 0; target <= 4; ++target) total += Sent(target);
    return total;
  }
  // GiveAttackOrders may change the plan it is given. The changed copy is kept in plan_ for the
  // tests that look at the reviewed strategy, and the result is how many draws were read.
  long long Orders(ai::TurnPlan plan) {
    const long long before = t.game.random.draws;
    ai::GiveAttackOrders(t.game, plan);
    plan_ = plan;
    return t.game.random.draws - before;
  }

  TestGame t{1, 3};
  ai::TurnPlan plan_;
};

// Orders need a weather quality of at least 60 plus the first draw: with draw 5, 64 is too low and
// 65 is enough.
TEST_F(AttackOrders, BadWeatherStopsAllOrders) {
  struct Case {
    int16_t weather;
    int draw;
    bool orders;
  };
  for (const Case c : {Case{.weather = 60, .draw = 1, .orders = false},
                       Case{.weather = 64, .draw = 5, .orders = false},
                       Case{.weather = 65, .draw = 5, .orders = true},
                       Case{.weather = 61, .draw = 1, .orders = true}}) {
    SetUp();
    t.game.state.Year = 1;
    t.game.state.WeatherQuality = c.weather;
    t.Draws({c.draw, 100, 1, 5});
    const long long draws = Orders({0, 0});
    const std::string name = "weather " + std::to_string(c.weather);
    // Bad weather ends the phase after its own draw. Otherwise the review, the target and the
    // percentage follow, which makes four.
    EXPECT_EQ(draws, c.orders ? 4 : 1) << name;
    EXPECT_EQ(Sent(1), c.orders ? 76 : 0) << name;
  }
}

// With a review draw of 100, more than 550 units turn a country aggressive unless its strategy is
// -1, and fewer than 200 turn strategy 1 into -1. Both borders are exclusive: 550 and 200 change
// nothing. Strategy 7 with 100 units shows that only strategy 1 falls back.
TEST_F(AttackOrders, ArmySizeReviewsTheTurnStrategy) {
  struct Case {
    int strategy;
    float units;
    int strategyAfter, aggressiveAfter;
  };
  const Case cases[] = {
      {.strategy = 0, .units = 551, .strategyAfter = 1, .aggressiveAfter = 1},
      {.strategy = 0, .units = 550, .strategyAfter = 0, .aggressiveAfter = 0},
      {.strategy = -1, .units = 1000, .strategyAfter = -1, .aggressiveAfter = 0},
      {.strategy = 5, .units = 600, .strategyAfter = 1, .aggressiveAfter = 1},
      {.strategy = -2, .units = 600, .strategyAfter = 1, .aggressiveAfter = 1},
      {.strategy = 1, .units = 199, .strategyAfter = -1, .aggressiveAfter = 0},
      {.strategy = 1, .units = 200, .strategyAfter = 1, .aggressiveAfter = 1},
      {.strategy = 7, .units = 100, .strategyAfter = 7, .aggressiveAfter = 0},
  };
  for (const Case& c : cases) {
    SetUp();
    t.game.state.Year = 1;
    t.game.turn.ArmyUnits = c.units;
    // The year 1 target is the country itself, so the review runs but no order follows.
    t.Draws({5, 100, kMe});
    Orders({c.strategy, c.strategy == 1 ? 1 : 0});
    EXPECT_EQ(plan_.strategy, c.strategyAfter) << c.strategy << " with " << c.units;
    EXPECT_EQ(plan_.aggressive, c.aggressiveAfter) << c.strategy << " with " << c.units;
  }
}

// The share is 10 % plus the draw, and 20 points more for an aggressive country, rounded half to
// even: 4.5 becomes 4 and 151.5 becomes 152. The first year looks neither at strength nor at
// whether the target is still in the game.
TEST_F(AttackOrders, FirstYearGivesAtMostOneRandomOrder) {
  struct Case {
    const char* name;
    int aggressive;
    double free;
    double targetEliminated = game::kInTheGame;
    int draw;
    double units;
  };
  const Case cases[] = {
      // 15 % of 505 = 75.75
      {.name = "regular", .aggressive = 0, .free = 505, .draw = 5, .units = 76},
      // 35 % of 505 = 176.75
      {.name = "aggressive", .aggressive = 1, .free = 505, .draw = 5, .units = 177},
      // 15 % of 30 = 4.5
      {.name = "half to even", .aggressive = 0, .free = 30, .draw = 5, .units = 4},
      // 30 % of 505 = 151.5
      {.name = "eliminated target",
       .aggressive = 0,
       .free = 505,
       .targetEliminated = game::kOutOfTheGame,
       .draw = 20,
       .units = 152},
  };
  for (const Case& c : cases) {
    SetUp();
    t.game.state.Year = 1;
    Free() = c.free;
    t.Cell(4, Eliminated) = c.targetEliminated;
    t.Draws({5, 100, 4, c.draw});
    EXPECT_EQ(Orders({c.aggressive, c.aggressive}), 4) << c.name;
    EXPECT_EQ(Sent(4), c.units) << c.name;
    EXPECT_EQ(SentInTotal(), c.units) << c.name;
    EXPECT_EQ(Free(), c.free - c.units) << c.name;
  }
}

// Drawing itself ends the phase before the percentage draw, hence three draws. The country is
// surrendering here to show that the final all-out order of later years does not apply in year 1.
TEST_F(AttackOrders, FirstYearDrawOfItselfGivesNoOrder) {
  t.game.state.Year = 1;
  t.Cell(kMe, Eliminated) = game::kSurrendering;
  t.Draws({5, 100, kMe});
  EXPECT_EQ(Orders({0, 0}), 3);
  EXPECT_EQ(SentInTotal(), 0);
  EXPECT_EQ(Free(), kFree);
}

TEST_F(AttackOrders, StrongestEnemyIsTheStrictlyLargestOtherCountryInTheGame) {
  struct Case {
    const char* name;
    double units1, units3, units4;
    double eliminated3 = game::kInTheGame;
    int strongest;
  };
  const Case cases[] = {
      {.name = "largest", .units1 = 100, .units3 = 300, .units4 = 200, .strongest = 3},
      {.name = "tie keeps the lower row",
       .units1 = 300,
       .units3 = 300,
       .units4 = 100,
       .strongest = 1},
      {.name = "destroyed country skipped",
       .units1 = 100,
       .units3 = 300,
       .units4 = 200,
       .eliminated3 = game::kOutOfTheGame,
       .strongest = 4},
      {.name = "surrendering country counts",
       .units1 = 100,
       .units3 = 300,
       .units4 = 200,
       .eliminated3 = game::kSurrendering,
       .strongest = 3},
  };
  for (const Case& c : cases) {
    SetUp();
    SetStrength(kMe, 5000);  // itself never counts
    SetStrength(1, c.units1);
    SetStrength(3, c.units3);
    SetStrength(4, c.units4);
    t.Cell(3, Eliminated) = c.eliminated3;
    // Draw 1 picks the strongest country and draw 5 rules out a second order, so the 303 units, 60
    // % of 505, show which row was judged strongest.
    t.Draws({5, 100, 1, 5});
    EXPECT_EQ(Orders({0, 0}), 4) << c.name;
    EXPECT_EQ(Sent(c.strongest), 303) << c.name;
    EXPECT_EQ(SentInTotal(), 303) << c.name;
  }
}

// Country 4 has fewer units than country 3 but wins on defence, 200 x 100 x 151 / 100 = 30,200, so
// comparing units alone would fail here.
TEST_F(AttackOrders, StrengthIsUnitsTimesEfficiencyTimesDefence) {
  SetStrength(3, 300);  // 30,000
  t.Cell(4, ArmyUnits) = 200;
  t.Cell(4, ArmyEfficiency) = 100;
  t.Cell(4, DefensiveStrength) = 151;  // 30,200
  t.Draws({5, 100, 1, 5});
  Orders({0, 0});
  EXPECT_EQ(Sent(4), 303);
}

// Country 1 would have a strength of 90,000 but is out of the game, and the others have none.
// Without a strongest enemy the phase ends after the review, before any target is drawn.
TEST_F(AttackOrders, NoEnemyOfAnyStrengthMeansNoOrders) {
  for (int row : {1, 3, 4}) SetStrength(row, 0);
  t.Cell(1, ArmyUnits) = 900;
  t.Cell(1, Eliminated) = game::kOutOfTheGame;
  t.Draws({5, 100});
  EXPECT_EQ(Orders({0, 0}), 2);
  EXPECT_EQ(SentInTotal(), 0);
}

// 2s + 4 is the highest draw that still picks the strongest country: 2, 4 and 6 for strategies -1,
// 0 and 1. The shares are 40, 60 and 80 %, or 202, 303 and 404 units.
TEST_F(AttackOrders, StrongestIsAttackedWithAShareThatGrowsWithTheStrategy) {
  for (int s = -1; s <= 1; ++s) {
    SetUp();
    t.Draws({5, 100, 2 * s + 4, 5});
    Orders({s, s == 1 ? 1 : 0});
    const double units = std::floor((F(0.2f) * s + F(0.6f)) * kFree);
    EXPECT_EQ(Sent(3), units) << s;
    EXPECT_EQ(units, 303 + 101 * s) << s;
    EXPECT_EQ(Free(), kFree - units) << s;
  }
}

// A draw of 2s + 5 is one too high for the strongest country, so a target is drawn instead. The
// share does not depend on the strategy: for -2 the formula used against the strongest would give
// only 20 %, yet 303 units go. An unsuitable target is not drawn again, and the second order's
// draw is still read, so all cases use five draws.
TEST_F(AttackOrders, OtherwiseARandomCountryIsAttackedWith60Percent) {
  struct Case {
    const char* name;
    int strategy;
    int target;
    double targetEliminated = game::kInTheGame;
    double units;
  };
  const Case cases[] = {
      {.name = "country in the game", .strategy = 0, .target = 4, .units = 303},
      {.name = "itself", .strategy = 0, .target = kMe, .units = 0},
      {.name = "surrendering country",
       .strategy = 0,
       .target = 4,
       .targetEliminated = game::kSurrendering,
       .units = 0},
      {.name = "defensive never does", .strategy = -1, .target = 4, .units = 0},
      {.name = "strategy -2 does", .strategy = -2, .target = 4, .units = 303},
  };
  for (const Case& c : cases) {
    SetUp();
    t.Cell(4, Eliminated) = c.targetEliminated;
    t.Draws({5, 100, 2 * c.strategy + 5, c.target, 5});
    EXPECT_EQ(Orders({c.strategy, 0}), 5) << c.name;
    EXPECT_EQ(Sent(4), c.units) << c.name;
    EXPECT_EQ(SentInTotal(), c.units) << c.name;
  }
}

// The draw s + 2 is the highest that allows a second order. The share is taken from what the first
// order left: 505 - 303 = 202 for strategy 0, 505 - 404 = 101 for strategy 1. A country already
// attacked gets nothing more, so its first entry stays.
TEST_F(AttackOrders, SecondOrderGoesToAFreshTargetWithAShareOfTheRest) {
  struct Case {
    const char* name;
    int strategy;
    int target;
    double targetEliminated = game::kInTheGame;
    double units;
  };
  const Case cases[] = {
      // 50 % of 202
      {.name = "regular", .strategy = 0, .target = 4, .units = 101},
      // 70 % of 101 = 70.7
      {.name = "aggressive", .strategy = 1, .target = 4, .units = 71},
      // the strongest
      {.name = "already attacked", .strategy = 0, .target = 3, .units = 0},
      {.name = "itself", .strategy = 0, .target = kMe, .units = 0},
      {.name = "surrendering country",
       .strategy = 0,
       .target = 4,
       .targetEliminated = game::kSurrendering,
       .units = 0},
  };
  for (const Case& c : cases) {
    SetUp();
    t.Cell(4, Eliminated) = c.targetEliminated;
    t.Draws({5, 100, 1, c.strategy + 2, c.target});
    EXPECT_EQ(Orders({c.strategy, c.strategy == 1 ? 1 : 0}), 5) << c.name;
    const double first = std::floor((F(0.2f) * c.strategy + F(0.6f)) * kFree);
    EXPECT_EQ(Sent(3), first) << c.name;
    EXPECT_EQ(Sent(4), c.units) << c.name;
  }
}

TEST_F(AttackOrders, SecondOrderNeedsStrategyPlusThreeAboveTheDraw) {
  t.Draws({5, 100, 1, 3, 4});  // s + 3 = 3 is not above 3
  EXPECT_EQ(Orders({0, 0}), 4);
  EXPECT_EQ(Sent(4), 0);
}

TEST_F(AttackOrders, SurrenderingCountrySendsAllThatIsLeftAgainstTheStrongest) {
  t.Cell(kMe, Eliminated) = game::kSurrendering;
  t.Draws({5, 100, 1, 2, 4});
  Orders({0, 0});
  // 303 went against country 3 and 101 against country 4; the entry for
  // country 3 is replaced by the 101 still free.
  EXPECT_EQ(Sent(3), 101);
  EXPECT_EQ(Sent(4), 101);
  EXPECT_EQ(Free(), 0);
}

// Draw 5 passes over the strongest country, the random target is the country itself and the last
// draw refuses a second order. All 505 units are still free when the surrender order sends them to
// country 3.
TEST_F(AttackOrders, SurrenderWithoutEarlierOrdersSendsEverything) {
  t.Cell(kMe, Eliminated) = game::kSurrendering;
  t.Draws({5, 100, 5, kMe, 5});
  Orders({0, 0});
  EXPECT_EQ(Sent(3), kFree);
  EXPECT_EQ(SentInTotal(), kFree);
  EXPECT_EQ(Free(), 0);
}

// The weather check comes before the surrender order: 50 is below 60 + 5, so the units stay at
// home.
TEST_F(AttackOrders, SurrenderGivesNoOrdersInBadWeather) {
  t.Cell(kMe, Eliminated) = game::kSurrendering;
  t.game.state.WeatherQuality = 50;
  t.Draws({5});
  Orders({0, 0});
  EXPECT_EQ(SentInTotal(), 0);
  EXPECT_EQ(Free(), kFree);
}

// Strategies 3 and 7 give shares of 120 % and 200 %, or 606 and 1,010 units, which are cut to the
// 505 available. The second order against country 4 is allowed by its draw but finds nothing left
// to send.
TEST_F(AttackOrders, NoOrderSendsMoreThanTheFreeUnits) {
  for (const int s : {3, 7}) {
    SetUp();
    t.Draws({5, 100, 10, 1, 4});
    Orders({s, 0});
    EXPECT_EQ(Sent(3), kFree) << s;
    EXPECT_EQ(Sent(4), 0) << s;
    EXPECT_EQ(Free(), 0) << s;
  }
}

}  // namespace
