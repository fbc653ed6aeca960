/*
 * Checks the subsidy rule for the three industries, the adjustment of their conditions and the
 * screen that joins the two. The rule tests set row 1 of the table, call the economy functions
 * directly and compare the conditions exactly, so the expected values repeat the same
 * floating-point steps in the same order. The screen tests queue keystrokes, run the screen and
 * then read back its text, the table cells and the working values in g.turn. Leaving the screen
 * runs the adjustment, which takes four random draws, so tests that check conditions after leaving
 * script those draws before they play.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "economy/economy.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;

// Alpha with 500 units, 50,000 soldiers and 1,750,000 people; its tax rates
// (40, 30, 10, 15) never act.
struct IndustryGame {
  // These are working values of the turn, not table cells. The population is the divisor 1,750,000
  // in the expected civil subsidies below, so changing it here means changing those figures too.
  IndustryGame() {
    g.turn.ArmyUnits = 500;
    g.turn.Soldiers = 50000;
    g.turn.Population = 1750000;
  }
  void Play(const std::string& keys) {
    t.platform.Type(keys);
    economy::IndustryConditions(g);
  }
  // Expects the keys to run out while a prompt is waiting. The exception leaves the screen as the
  // prompt drew it, and the check fails if the screen returns by itself.
  void PlayUntilWaiting(const std::string& keys) {
    t.platform.Type(keys);
    EXPECT_THROW(economy::IndustryConditions(g), platform::InputClosed);
  }
  void SetConditions(double defense, double agriculture, double other) {
    t.Cell(1, DefenseIndustry) = defense;
    t.Cell(1, AgricultureIndustry) = agriculture;
    t.Cell(1, OtherIndustry) = other;
  }
  void SetTaxes(double corporate, double income, double sales, double import) {
    t.Cell(1, CorporateTaxRate) = corporate;
    t.Cell(1, IncomeTaxRate) = income;
    t.Cell(1, SalesTaxRate) = sales;
    t.Cell(1, ImportDutyRate) = import;
  }
  // The order matches the choices 1 to 3 on the screen, which lets a test use expected[k - 1] for
  // industry k.
  std::array<double, 3> Conditions() {
    return {t.Cell(1, DefenseIndustry), t.Cell(1, AgricultureIndustry), t.Cell(1, OtherIndustry)};
  }
  // Columns count from 1 as on the screen, while substr counts from 0, hence the subtraction.
  std::string At(int row, int column, size_t n) {
    return t.Row(row).substr(static_cast<size_t>(column - 1), n);
  }

  // t must stay declared before g: members are initialised in declaration order, and g binds to
  // the game inside t.
  testing_support::TestGame t{1, 1};
  game::Game& g = t.game;
};

class IndustryScreen : public ::testing::Test, protected IndustryGame {};

TEST(ApplyIndustrySubsidy, RaisesTheIndustryAndTheNationalAssets) {
  const double defense = 10000000.0 / 56000000 * 5;  // about 0.89
  // The factor is single precision, as 0.2f differs from 0.2 in about the ninth digit and the
  // conditions are compared exactly. A tenth of the subsidy goes to the national assets:
  // 10,000,000 adds 1,000,000.
  const double civil = 10000000.0 / 1750000 * 0.2f;  // about 1.14
  const std::array<double, 3> expected[] = {
      {100 + defense, 100, 100}, {100, 100 + civil, 100}, {100, 100, 100 + civil}};
  for (int k = 1; k <= 3; ++k) {
    IndustryGame s;
    economy::ApplyIndustrySubsidy(s.g, k, 10000000);
    EXPECT_EQ(s.Conditions(), expected[k - 1]) << k;
    EXPECT_EQ(s.t.Cell(1, NationalAssets), 101000000) << k;
    EXPECT_EQ(s.g.turn.Treasury, 90000000) << k;
  }
  EXPECT_NEAR(defense, 0.89, 0.005);
  EXPECT_NEAR(civil, 1.14, 0.005);
}

// Above 120 a condition is compressed once, above 150 after that a second time.
TEST(AdjustIndustryConditions, CompressesHighConditions) {
  struct Case {
    std::array<double, 3> before;
    std::array<double, 3> after;
  };
  // 400 gives sqrt(4) x 100 + 11 = 211, still above 150, so the second step gives about 160.3. 150
  // ends at about 133.5 after one step, and 120 itself is left alone.
  const double twice = std::sqrt(211 / 100.0) * 100 + 15;
  const Case cases[] = {
      {{121, 150, 400},
       {std::sqrt(121 / 100.0) * 100 + 11, std::sqrt(150 / 100.0) * 100 + 11, twice}},
      {{100, 120, 50}, {100, 120, 50}},
  };
  for (const Case& c : cases) {
    IndustryGame s;
    s.SetConditions(c.before[0], c.before[1], c.before[2]);
    s.t.Draws({1, 1, 1, 1});
    economy::AdjustIndustryConditions(s.g);
    EXPECT_EQ(s.Conditions(), c.after);
  }
  EXPECT_NEAR(std::sqrt(1.21) * 100 + 11, 121, 1e-9);
  EXPECT_NEAR(std::sqrt(1.5) * 100 + 11, 133.5, 0.05);
  EXPECT_NEAR(twice, 160.3, 0.05);
}

// Each tax draws in the order corporate, income, sales, import; an excess e
// over 40 plus the draw, rounded half to even, takes every condition c to
// sqrt(c / (2e + 100)) x 100.
TEST(AdjustIndustryConditions, HighTaxesPullTheConditionsDown) {
  // The lists refer to arrays that live as long as cases does, so a copy of a Case must not
  // outlive it.
  struct Case {
    std::array<double, 4> rates;
    std::initializer_list<int> draws;
    std::initializer_list<double> divisors;  // in the order they act
  };
  // Rate 60 with draw 8 leaves an excess of 12 and the divisor 124. The halves show the rounding:
  // 42.5 - 41 = 1.5 and 43.5 - 41 = 2.5 both become 2, divisor 104, while 41.5 - 41 = 0.5 becomes
  // 0 and has no effect.
  const Case cases[] = {
      {.rates = {41, 41, 41, 41}, .draws = {1, 1, 1, 1}, .divisors = {}},
      {.rates = {60, 60, 60, 60}, .draws = {8, 8, 8, 8}, .divisors = {124, 124, 124, 124}},
      {.rates = {40, 49, 10, 15}, .draws = {1, 8, 1, 1}, .divisors = {102}},
      {.rates = {45, 30, 10, 15}, .draws = {1, 8, 8, 8}, .divisors = {108}},
      {.rates = {45, 30, 10, 15}, .draws = {8, 1, 1, 1}, .divisors = {}},
      {.rates = {42.5, 30, 10, 43.5}, .draws = {1, 1, 1, 1}, .divisors = {104, 104}},
      {.rates = {41.5, 30, 10, 15}, .draws = {1, 1, 1, 1}, .divisors = {}},
      {.rates = {60, 20, 20, 60}, .draws = {3, 8, 8, 7}, .divisors = {134, 126}},
  };
  for (const Case& c : cases) {
    IndustryGame s;
    // All three stay at or below 120, so compression cannot mix in. The 50 also shows that an
    // excess of 0 skips the formula: dividing by 100 would turn it into about 70.7.
    s.SetConditions(100, 50, 110);
    s.SetTaxes(c.rates[0], c.rates[1], c.rates[2], c.rates[3]);
    s.t.Draws(c.draws);
    const long long draws = s.g.random.draws;
    economy::AdjustIndustryConditions(s.g);
    std::array<double, 3> expected = {100, 50, 110};
    // Each divisor works on the result of the one before, so 134 then 126 differs from 126 then
    // 134.
    for (double d : c.divisors)
      for (double& condition : expected) condition = std::sqrt(condition / d) * 100;
    EXPECT_EQ(s.Conditions(), expected) << c.rates[0] << " " << c.rates[1];
    // Four draws are taken even when no tax exceeds its limit, which keeps the later random
    // sequence independent of the rates.
    EXPECT_EQ(s.g.random.draws, draws + 4);
  }
}

TEST_F(IndustryScreen, ShowsTheConditionsAndTheChoice) {
  Play("\r");
  EXPECT_EQ(t.Trimmed(2), "     Industry Conditions   (Alpha)");
  EXPECT_EQ(t.CellAt(2, 6).fg, 12);
  EXPECT_EQ(t.Trimmed(5),
            " Treasury  : $   100,000,000" + std::string(14, ' ') + "GNP/c : $ 7,500");
  // The blanked marker places take the first digit of each condition.
  const std::string block(1, '\xDB');
  EXPECT_EQ(t.Row(7).substr(0, 66), " 1 Defense    :  00% " + block + " 2 Agricultur :  00% " +
                                        block + " 3 Other      :  00% " + block);
  EXPECT_EQ(t.Trimmed(8), "");
  EXPECT_EQ(t.Trimmed(9), "Conditions of Industries (Relative to Start of Year 1) :");
  EXPECT_EQ(t.Trimmed(12), "If you would like to Subsidize an Industry then");
  EXPECT_EQ(t.Trimmed(13), "Type the Number of that Industry,  otherwise just <Enter>  :  0");
  EXPECT_EQ(t.CellAt(13, 52).fg, 30);
  EXPECT_EQ(t.CellAt(13, 57).fg, 15);
  EXPECT_EQ(t.CellAt(13, 63).ch, '0');
}

TEST_F(IndustryScreen, MarkersStandAroundTheChosenIndustry) {
  // Columns before and after each industry, 22 apart from one industry to the next. The closing
  // one is also the place of the hundreds digit.
  const int marks[3][2] = {{3, 17}, {25, 39}, {47, 61}};
  for (int k = 1; k <= 3; ++k) {
    IndustryGame s;
    s.PlayUntilWaiting(std::to_string(k) + "\r");
    for (int m = 1; m <= 3; ++m) {
      const bool chosen = m == k;
      EXPECT_EQ(s.t.CellAt(7, marks[m - 1][0]).ch, chosen ? '>' : ' ') << k;
      EXPECT_EQ(s.t.CellAt(7, marks[m - 1][1]).ch, chosen ? '<' : ' ') << k;
    }
    EXPECT_EQ(s.At(12, 1, 44), "How Much would you like to Subsidize it  :  ");
    EXPECT_EQ(s.t.Trimmed(13).substr(0, 33), "Type the Number of that Industry,");
  }
}

TEST_F(IndustryScreen, SubsidyOfZeroIsShownAndChangesNothing) {
  t.Draws({1, 1, 1, 1});
  // The keys choose industry 2, give 0 as the amount and leave with Enter. The amount line is
  // still written, but the markers around the industry are cleared.
  Play("2\r0\r\r");
  EXPECT_EQ(t.Trimmed(12), "If you would like to Subsidize another Industry then");
  EXPECT_EQ(At(8, 24, 17), "$             0  ");
  EXPECT_EQ(t.CellAt(7, 25).ch, ' ');
  EXPECT_EQ(Conditions(), (std::array<double, 3>{100, 100, 100}));
  EXPECT_EQ(t.Cell(1, NationalAssets), 100000000);
  EXPECT_EQ(g.turn.Treasury, 100000000);
}

TEST_F(IndustryScreen, SubsidiesAddUpUnderTheIndustry) {
  t.Draws({1, 1, 1, 1});
  Play("2\r1000000\r2\r2000000\r3\r500000\r\r");
  EXPECT_EQ(At(8, 24, 17), "$     3,000,000  ");
  EXPECT_EQ(At(8, 46, 17), "$       500,000  ");
  EXPECT_EQ(At(8, 2, 17), std::string(17, ' '));
  // Added in two steps like the two subsidies, because one sum for 3,000,000 could differ in the
  // last bit. The amount line on the screen, in contrast, shows the total for the industry.
  double agriculture = 100;
  agriculture += 1000000.0 / 1750000 * 0.2f;
  agriculture += 2000000.0 / 1750000 * 0.2f;
  EXPECT_EQ(t.Cell(1, AgricultureIndustry), agriculture);
  EXPECT_EQ(t.Cell(1, OtherIndustry), 100 + 500000.0 / 1750000 * 0.2f);
  EXPECT_EQ(t.Cell(1, NationalAssets), 100000000 + 100000 + 200000 + 50000);
  EXPECT_EQ(g.turn.Treasury, 96500000);
  EXPECT_EQ(At(5, 2, 29), "Treasury  : $    96,500,000  ");
}

// The treasury is normalised before each question: 123,456,792 becomes
// 123,456,800, and more than that is asked again.
TEST_F(IndustryScreen, AmountAboveTheTreasuryIsAskedAgain) {
  g.turn.Treasury = 123456792;
  // 200,000,000 exceeds the treasury, so the amount question returns and neither the condition nor
  // the assets move. The treasury has already been rounded to seven digits by then.
  PlayUntilWaiting("1\r200000000\r");
  EXPECT_EQ(g.turn.Treasury, 123456800);
  EXPECT_EQ(At(12, 1, 44), "How Much would you like to Subsidize it  :  ");
  EXPECT_EQ(t.Cell(1, DefenseIndustry), 100);
  EXPECT_EQ(t.Cell(1, NationalAssets), 100000000);
}

TEST_F(IndustryScreen, ChoiceAboveThreeAsksAgain) {
  PlayUntilWaiting("5\r");
  EXPECT_EQ(t.Trimmed(13), "Type the Number of that Industry,  otherwise just <Enter>  :  _");
  EXPECT_EQ(t.Trimmed(12), "If you would like to Subsidize an Industry then");
}

// With the option on and an empty treasury the double check holds the first
// Enter of the amount, so one more Enter is needed.
TEST_F(IndustryScreen, SubsidyAmountIsDoubleCheckedWhenTheOptionIsOn) {
  for (int16_t option : {0, 1}) {
    IndustryGame s;
    s.g.state.DoubleCheckOption = option;
    s.g.turn.Treasury = 0;
    // Without the option the third Enter leaves the screen and the fourth stays queued. With it
    // the amount takes two Enters, so the fourth is the one that leaves.
    s.Play("1\r0\r\r\r");
    EXPECT_EQ(s.t.platform.pendingKeys(), option == 1 ? 0u : 1u) << option;
  }
}

TEST_F(IndustryScreen, LeavingAdjustsTheConditions) {
  SetConditions(400, 100, 100);
  SetTaxes(60, 30, 10, 15);
  t.Draws({8, 1, 1, 1});
  const long long draws = g.random.draws;
  Play("\r");
  // 60 - 40 - 8 = 12 gives this divisor. Compression comes first: 400 becomes about 160.3 and then
  // about 113.7, whereas pulling down first and compressing afterwards would end near 145.
  const double d = 124;
  const double compressed = std::sqrt(211 / 100.0) * 100 + 15;
  EXPECT_EQ(Conditions(),
            (std::array<double, 3>{std::sqrt(compressed / d) * 100, std::sqrt(100 / d) * 100,
                                   std::sqrt(100 / d) * 100}));
  EXPECT_EQ(g.random.draws, draws + 4);
}

}  // namespace
