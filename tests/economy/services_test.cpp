/*
 * Runs the spending step on a scripted game and checks the screen it draws, the amounts it accepts
 * and what it does to the treasury and the quality. Keys are queued before the step starts, behind
 * the answer that declines the loan. The step then either runs to its end or stops when the keys
 * run out, which leaves the screen as it stood at the question. The later tests call the rules
 * behind the screen directly, without any keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "economy/economy.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;

// The loans screen opens the step; without a loan it asks whether to take
// one, and "n" declines.
constexpr const char* kDeclineLoan = "n\r";
constexpr const char* kMessage = "You Must Spend More Than That !";

// A plain struct rather than a fixture, so that a table test can build a fresh game for each of
// its cases while the fixture below inherits the same helpers.
struct ServicesGame {
  // Soldiers count in the population shown but not in the minimum: 1,750,000 civilians and 50,000
  // soldiers show as 1,800,000, while the minimum is 1,750,000 x 500 = 875,000,000.
  ServicesGame() { g.turn.Soldiers = 50000; }
  void Play(const std::string& keys) {
    t.platform.Type(kDeclineLoan + keys);
    economy::GovernmentServices(g);
  }
  // Expects the step to ask for a key that was never typed. A step that ends by itself fails here,
  // so this also proves that the last amount was not accepted.
  void PlayUntilWaiting(const std::string& keys) {
    t.platform.Type(kDeclineLoan + keys);
    EXPECT_THROW(economy::GovernmentServices(g), platform::InputClosed);
  }
  // Searching backwards from position 0 can match only at the start of the row, so this is a
  // prefix test and ignores the blanks after the message.
  bool MessageShown() { return t.Row(15).rfind(kMessage, 0) == 0; }

  // Must stay declared before g, which is bound to the game inside it; members are initialised in
  // declaration order.
  testing_support::TestGame t{1, 1};
  game::Game& g = t.game;
};

class Services : public ::testing::Test, protected ServicesGame {};

TEST_F(Services, ScreenShowsTheStandingAndTheRecommendedMinimum) {
  PlayUntilWaiting("");
  EXPECT_EQ(t.Row(1),
            "*****  Government Services  -  Spending  ***************************************");
  EXPECT_EQ(t.CellAt(1, 1).fg, 12);
  EXPECT_EQ(t.Row(2), std::string(80, '='));
  EXPECT_EQ(t.CellAt(2, 1).fg, 15);
  EXPECT_EQ(t.Trimmed(3), "Government Services Include :All; Municipal; Projects, Roads,");
  EXPECT_EQ(t.Trimmed(4), " Public; Facillities, Medicare,Education, Social Security,");
  EXPECT_EQ(t.Trimmed(5), " Unemployment,  ETC.");
  EXPECT_EQ(t.Row(6), std::string(80, '-'));
  EXPECT_EQ(t.Trimmed(8), "Total Population  :   1,800,000");
  EXPECT_EQ(t.Trimmed(9), "Current Quality of Government Services : 100 %");
  EXPECT_EQ(t.Trimmed(11), "Recommended  Minimum Amount to Spend : $   875,000,000");
  EXPECT_EQ(t.Trimmed(12), "Total Available Treasury  :  $   100,000,000");
  EXPECT_EQ(t.Row(13).substr(0, 35), "How Much Would You like to Spend ? ");
}

// The treasury is shown as the step found it and normalised before the
// question: 123,456,792 becomes 123,456,800.
TEST_F(Services, TreasuryIsShownAsFoundAndSpentAfterNormalising) {
  g.turn.Treasury = 123456792;
  g.turn.Population = 100000;
  Play("\r\r");
  EXPECT_EQ(t.Trimmed(12), "Total Available Treasury  :  $   123,456,792");
  EXPECT_EQ(g.turn.Treasury, 123456800.0f - 50000000);
}

// Population 100,000.0078125 gives a minimum of 50,000,003.90625: the default
// is 50,000,003, which single precision holds as 50,000,004.
TEST_F(Services, DefaultSpendsTheMinimumTruncated) {
  g.turn.Population = 100000.0078125f;
  Play("\r\r");
  const double minimum = 100000.0078125 * 500;
  const double spent = 50000004;
  EXPECT_EQ(g.turn.Treasury, static_cast<float>(100000000 - spent));
  EXPECT_EQ(g.turn.ServicesQuality,
            static_cast<float>((100 + std::sqrt(spent / minimum) * 100) / 2));
}

// An accepted case ends the step and pays the typed amount. Any other case must come back to the
// question, with the message only where message is set: too little shows it, more than the
// treasury does not.
struct SpendingCase {
  float treasury;
  float population;
  const char* keys;
  bool accepted = false;
  bool message = false;
};

// Minimum 50,000,000 with 100,000 people, 875,000,000 with 1,750,000. The
// amounts just below the least are ones single precision holds exactly.
TEST(ServicesLimits, LeastIsTheSmallerHalfAndMostTheTreasury) {
  // The least is half of the smaller of minimum and treasury: 25,000,000 for a minimum of
  // 50,000,000, but 50,000,000 when the treasury of 100,000,000 is below the minimum. The excess
  // is 9 because single precision steps by 8 here, so 100,000,001 would round back to the treasury
  // itself.
  const SpendingCase cases[] = {
      {.treasury = 100000000, .population = 100000, .keys = "25000000\r", .accepted = true},
      {.treasury = 100000000, .population = 100000, .keys = "24999998\r", .message = true},
      {.treasury = 100000000, .population = 100000, .keys = "100000000\r", .accepted = true},
      {.treasury = 100000000, .population = 100000, .keys = "100000009\r"},
      {.treasury = 100000000, .population = 1750000, .keys = "50000000\r", .accepted = true},
      {.treasury = 100000000, .population = 1750000, .keys = "49999996\r", .message = true},
      {.treasury = 100000000, .population = 1750000, .keys = "\r\r"},
      {.treasury = 0, .population = 1750000, .keys = "0\r", .accepted = true},
      {.treasury = 0, .population = 1750000, .keys = "1\r"},
      // Less than a dollar, as buying food at a price with a fraction leaves.
      {.treasury = 0.5, .population = 1750000, .keys = "0\r", .accepted = true},
      {.treasury = 0.5, .population = 1750000, .keys = "1\r"},
      {.treasury = 1, .population = 1750000, .keys = "0\r", .message = true},
  };
  for (const SpendingCase& c : cases) {
    ServicesGame s;
    s.g.turn.Treasury = c.treasury;
    s.g.turn.Population = c.population;
    if (c.accepted) {
      s.Play(c.keys);
      // Parsing stops at the carriage return. An accepted case must therefore begin with digits,
      // since Enter alone would make the conversion throw.
      const double amount = std::stod(c.keys);
      EXPECT_EQ(s.g.turn.Treasury, static_cast<float>(c.treasury - amount)) << c.keys;
    } else {
      s.PlayUntilWaiting(c.keys);
      EXPECT_EQ(s.g.turn.Treasury, c.treasury) << c.keys;
      EXPECT_EQ(s.g.turn.ServicesQuality, 100) << c.keys;
      EXPECT_EQ(s.t.Row(13).substr(0, 35), "How Much Would You like to Spend ? ") << c.keys;
    }
    EXPECT_EQ(s.MessageShown(), c.message) << c.keys;
  }
}

// The spending ratio is 0, so the quality goes halfway from 100 to 0.
TEST_F(Services, NothingSpentFromAnEmptyTreasuryHalvesTheQuality) {
  g.turn.Treasury = 0;
  Play("0\r");
  EXPECT_EQ(g.turn.ServicesQuality, 50);
  EXPECT_EQ(g.turn.Treasury, 0);
}

// Quality moves halfway towards 100 x the square root of the spending over
// the minimum.
TEST(ApplyServicesSpending, MovesQualityHalfwayAndPays) {
  struct Case {
    double amount;
    float quality;
    float expected;
  };
  // The ratios to the minimum of 1000 are 4, 1, 0.25 and 0, whose roots are exact, so the results
  // can be compared for equality. For 4000 the root is 2, the target 200, and halfway from 100 is
  // 150.
  const Case cases[] = {{.amount = 1000, .quality = 100, .expected = 100},
                        {.amount = 4000, .quality = 100, .expected = 150},
                        {.amount = 250, .quality = 100, .expected = 75},
                        {.amount = 1000, .quality = 40, .expected = 70},
                        {.amount = 0, .quality = 80, .expected = 40}};
  for (const Case& c : cases) {
    testing_support::TestGame t(1, 1);
    t.game.turn.ServicesQuality = c.quality;
    t.game.turn.Treasury = 10000;
    economy::ApplyServicesSpending(t.game.turn, c.amount, 1000);
    EXPECT_EQ(t.game.turn.ServicesQuality, c.expected) << c.amount;
    EXPECT_EQ(t.game.turn.Treasury, static_cast<float>(10000 - c.amount)) << c.amount;
  }
}

// The product 617,283,750 is not representable in single precision, which steps by 64 at that
// size, so the result has to be worked out and returned in double.
TEST(ComputeServicesMinimum, IsFiveHundredPerCivilian) {
  testing_support::TestGame t(1, 1);
  t.game.turn.Population = 1234567.5f;
  EXPECT_EQ(economy::ComputeServicesMinimum(t.game.turn), 1234567.5 * 500);
}

TEST(NormaliseTreasury, KeepsSevenDigitsAndNothingNegative) {
  // 16,777,216 has eight digits and rounds to 16,777,220, while 1,234,567 already fits in seven
  // and stays. A debt becomes 0, even one of less than a dollar.
  const std::pair<float, float> cases[] = {
      {-5, 0},   {16777216, 16777220}, {1234567, 1234567}, {123456792, 123456800}, {0, 0},
      {-0.5f, 0}};
  for (const auto& [before, after] : cases) {
    testing_support::TestGame t(1, 1);
    t.game.turn.Treasury = before;
    game::NormaliseTreasury(t.game);
    EXPECT_EQ(t.game.turn.Treasury, after) << before;
  }
}

}  // namespace
