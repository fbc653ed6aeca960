/*
 * Checks the army rules on their own and then the whole army screen driven by typed keys. The
 * screen asks for pay, maintenance, research, defence, equipment and the draft in that order;
 * earlier spending reduces the treasury that later prompts see, and an empty treasury skips the
 * prompts that spend money. Expected efficiencies repeat the calculation with its float casts,
 * because they are mostly compared exactly. The soldiers a unit needs, 200 less the technology
 * rating, tie draft, purchase and disbanding together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "military/military.hpp"
#include "support/case_names.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;

class ArmyRulesTest : public ::testing::Test {
 protected:
  testing_support::TestGame t{1, 1};
  // Refers into t, so it must be declared after it: members are constructed in declaration order.
  game::TurnValues& v = t.game.turn;
};

TEST_F(ArmyRulesTest, SpendingThreeTimesTheMinimumIsDampedTwice) {
  v.ArmyEfficiency = 100;
  v.Treasury = 10000000;
  military::ApplyArmySpending(v, 4500000, 1500000);
  // Spending and minimum are both raised by 1,000, so a minimum of 0 cannot divide by zero. Here
  // 4,501,000 / 1,501,000 x 80 = 239.89, and the mean with the old 100 is 169.95.
  const float halfway =
      static_cast<float>((100 + (1000 + 4500000.0) / (1000 + 1500000.0) * 80) / 2);
  // The first root gives 130.36, still above 120, so a second follows, which also adds 10. The
  // cast at each stage matters, since the end result is compared without tolerance.
  const float damped = static_cast<float>(std::sqrt(halfway / 100.0) * 100);
  const float twice = static_cast<float>(std::sqrt(damped / 100.0) * 100 + 10);
  EXPECT_NEAR(halfway, 169.95, 0.005);
  EXPECT_NEAR(damped, 130.36, 0.005);
  EXPECT_NEAR(twice, 124.18, 0.005);
  EXPECT_EQ(v.ArmyEfficiency, twice);
  EXPECT_EQ(v.Treasury, 5500000.0f);
}

TEST_F(ArmyRulesTest, EfficiencyUpTo120AfterTheRootIsDampedOnce) {
  v.ArmyEfficiency = 100;
  // (1,000 + 1,499,000) / (1,000 + 999,000) x 80 = 120, so the mean is 110.
  military::ApplyArmySpending(v, 1499000, 999000);
  // The root of 110 gives 104.88, which is not above 120, so no second root is taken.
  EXPECT_EQ(v.ArmyEfficiency, static_cast<float>(std::sqrt(110 / 100.0) * 100));
}

TEST_F(ArmyRulesTest, SpendingNothingHalvesTheEfficiency) {
  v.ArmyEfficiency = 80;
  v.Treasury = 300;
  military::ApplyArmySpending(v, 0, 1500000);
  // The added 1,000 leaves a term of 0.05 instead of 0, so 80 falls to slightly more than its
  // half.
  EXPECT_EQ(v.ArmyEfficiency, static_cast<float>((80 + 1000 / 1501000.0 * 80) / 2));
  EXPECT_NEAR(v.ArmyEfficiency, 40.03, 0.005);
  EXPECT_EQ(v.Treasury, 300.0f);
}

// Meeting the minimum moves the efficiency halfway towards 80, so 80 is the value that stays put.
TEST_F(ArmyRulesTest, SpendingExactlyTheMinimumKeeps80) {
  v.ArmyEfficiency = 80;
  military::ApplyArmySpending(v, 1500000, 1500000);
  EXPECT_EQ(v.ArmyEfficiency, 80.0f);
}

TEST_F(ArmyRulesTest, ResearchAndDefenseRaiseTheRatings) {
  // From a rating of 100, one point of technology costs 70,000,000 and one point of defence
  // 50,000,000.
  military::ApplyResearchAndDefense(t.game, 70000000, 50000000);
  EXPECT_DOUBLE_EQ(t.Cell(1, TechnologyRating), 101);
  EXPECT_DOUBLE_EQ(t.Cell(1, DefensiveStrength), 101);
}

TEST_F(ArmyRulesTest, TechnologyStopsAt190AndDefenseHasNoLimit) {
  t.Cell(1, TechnologyRating) = 189.9;
  // 5,000,000,000 / 50,000,000 adds 100 points of defence, while technology is cut off at 190.
  // That cap leaves 10 soldiers per unit, so the figure does not reach 0.
  military::ApplyResearchAndDefense(t.game, 1e12, 5e9);
  EXPECT_DOUBLE_EQ(t.Cell(1, TechnologyRating), 190);
  EXPECT_DOUBLE_EQ(t.Cell(1, DefensiveStrength), 200);
}

// Pay is 1,500 per soldier, 52,001 x 1,500 = 78,001,500; operations are 500,000 per unit, 505 x
// 500,000 = 252,500,000.
TEST_F(ArmyRulesTest, MinimumsFollowSoldiersAndUnits) {
  v.Soldiers = 52001;
  v.ArmyUnits = 505;
  const military::ArmyMinimums minimums = military::ComputeArmyMinimums(v);
  EXPECT_DOUBLE_EQ(minimums.pay, 78001500);
  EXPECT_DOUBLE_EQ(minimums.operations, 252500000);
}

// An army of 500 units at efficiency 80 and technology 100 drafting nobody,
// unless a case says otherwise.
struct DraftCase {
  const char* name;
  double fund = 0;
  // Has no default, so a case that left it out would run with 0 soldiers.
  float soldiers;
  float units = 500;
  float efficiency = 80;
  double technology = 100;
  double drafted = 0;
  // The fund, at 2,000,000 a unit, and the soldiers both limit a purchase. 5,000,000 buys 2 units;
  // 51,000 soldiers at 100 each man 510, so 500 units can grow by 10. With 55,000 soldiers, 600
  // units shrink to 550.
  float unitsAfter;
  // Disbanded units come back at the purchase price, 50 x 2,000,000 = 100,000,000. What a purchase
  // leaves over stays in the fund.
  double fundAfter = 0;
  // The + 1 in the divisor wears the efficiency down even without a purchase: 100 x 80 / 101 =
  // 79.2, cut to 79. Beside 6.356E+26 units the 1 is lost in rounding, and 80 remains.
  float efficiencyAfter = 79;
};

void PrintTo(const DraftCase& c, std::ostream* os) {
  *os << c.name;
}

class DraftAndEquipTest : public ArmyRulesTest, public ::testing::WithParamInterface<DraftCase> {};

TEST_P(DraftAndEquipTest, UnitsFundAndEfficiency) {
  const DraftCase& c = GetParam();
  t.Cell(1, EquipmentFund) = c.fund;
  t.Cell(1, TechnologyRating) = c.technology;
  v.Soldiers = c.soldiers;
  v.ArmyUnits = c.units;
  v.ArmyEfficiency = c.efficiency;
  // Kept to show that drafting raises the soldiers without this step taking them off the
  // population.
  const float population = v.Population;
  military::DraftAndEquip(t.game, c.drafted);
  EXPECT_EQ(v.ArmyUnits, c.unitsAfter);
  EXPECT_DOUBLE_EQ(t.Cell(1, EquipmentFund), c.fundAfter);
  EXPECT_EQ(v.ArmyEfficiency, c.efficiencyAfter);
  EXPECT_EQ(v.Soldiers, static_cast<float>(c.soldiers + c.drafted));
  EXPECT_DOUBLE_EQ(t.Cell(1, SoldiersDrafted), c.drafted);
  EXPECT_EQ(v.Population, population);
}

// Efficiencies: floor((bought x 80 + units x efficiency) / (bought + units + 1)).
INSTANTIATE_TEST_SUITE_P(
    Army, DraftAndEquipTest,
    ::testing::Values(DraftCase{.name = "FundBuysWhatItAffords",
                                .fund = 5000000,
                                .soldiers = 51000,
                                .unitsAfter = 502,
                                .fundAfter = 1000000},
                      DraftCase{.name = "SoldiersLimitThePurchase",
                                .fund = 1e9,
                                .soldiers = 51000,
                                .efficiency = 90,
                                .unitsAfter = 510,
                                .fundAfter = 1e9 - 10 * 2e6,
                                .efficiencyAfter = std::floor((10 * 80 + 500 * 90) / 511.0f)},
                      DraftCase{.name = "UnmannedUnitsAreDisbandedIntoTheFund",
                                .soldiers = 55000,
                                .units = 600,
                                .unitsAfter = 550,
                                .fundAfter = 100000000},
                      DraftCase{.name = "NothingBoughtStillWearsDown",
                                .soldiers = 20000,
                                .units = 100,
                                .unitsAfter = 100},
                      DraftCase{.name = "DraftedSoldiersManNewUnits",
                                .fund = 4000000,
                                .soldiers = 50000,
                                .drafted = 1000,
                                .unitsAfter = 502},
                      DraftCase{.name = "TopTechnologyNeedsTenPerUnit",
                                .fund = 4000000,
                                .soldiers = 5100,
                                .technology = 190,
                                .unitsAfter = 502},
                      // 6.356E+26 units cost 1.44E+17 more than the fund.
                      DraftCase{.name = "AFundSpentDownToARoundingErrorIsLeftAt0",
                                .fund = 1.2712e33,
                                .soldiers = 1e32f,
                                .technology = 190,
                                .unitsAfter = 6.356e26f,
                                .efficiencyAfter = 80}),
    testing_support::ByName{});

class ArmyPhaseTest : public ::testing::Test {
 protected:
  // 52,000 soldiers can man 520 units, so the 505 present leave room for 15. The draft is limited
  // to 1 / 80 of the population, 21,875.
  void SetUp() override {
    v.Soldiers = 52000;
    v.ArmyUnits = 505;
    v.ArmyEfficiency = 81.6f;
    v.Population = 1750000;
    v.Treasury = 100000000;
  }
  void Run(const std::string& keys) {
    t.platform.Type(keys);
    military::ArmyPhase(t.game);
    EXPECT_EQ(t.platform.pendingKeys(), 0u);
  }

  testing_support::TestGame t{1, 1};
  game::TurnValues& v = t.game.turn;
};

TEST_F(ArmyPhaseTest, ScreenShowsTheStandingAndTakesEachSpending) {
  // The first four entries take 15,000,000, which is why row 13 ends at 85,000,000. The 7,000,000
  // for research and the 5,000,000 for defence add 0.1 to their ratings.
  Run("1000000\r2000000\r7000000\r5000000\r0\r0\r");
  EXPECT_EQ(t.Trimmed(2), "     The Alpha ARMY");
  EXPECT_EQ(t.Trimmed(4), "CURRENT STANDING:" + std::string(17, ' ') + " Efficiency :  81 %");
  EXPECT_EQ(t.Trimmed(5),
            " No. of Soldiers :  52,000" + std::string(8, ' ') + " Units Available :     505");
  EXPECT_EQ(t.Trimmed(6), " Soldiers per Unit 100" + std::string(13, ' ') + "Maximum Units:   520");
  EXPECT_EQ(t.Trimmed(7), "Soldiers Drafted last Year :     20,000");
  EXPECT_EQ(t.Trimmed(9), " Technology Rating : 100.0     Defensive Strength : 100.0");
  EXPECT_EQ(t.Trimmed(11), "Minimum Pay Recommended : $    78,000,000");
  EXPECT_EQ(t.Trimmed(12), "Minimum Operations/Maintenance Recommended  : $   252,500,000");
  EXPECT_EQ(t.Trimmed(13), "Current Treasury  :  $    85,000,000");
  EXPECT_EQ(t.Row(14).substr(0, 44), "How Many Soldiers (Max = 21,875) to Draft ? ");
  EXPECT_EQ(t.CellAt(14, 79).ch, 205);
  EXPECT_EQ(t.Trimmed(16), "");
  EXPECT_EQ(v.Treasury, 85000000.0f);
  EXPECT_DOUBLE_EQ(t.Cell(1, TechnologyRating),
                   (100 / 100.0 * 70000000 * 100 + 7000000) / (100 / 100.0 * 70000000));
  EXPECT_DOUBLE_EQ(t.Cell(1, DefensiveStrength),
                   (100 / 100.0 * 50000000 * 100 + 5000000) / (100 / 100.0 * 50000000));
  EXPECT_DOUBLE_EQ(t.Cell(1, SoldiersDrafted), 0);
}

TEST_F(ArmyPhaseTest, EmptyTreasuryAsksOnlyForTheDraft) {
  v.Treasury = 0;
  v.ArmyEfficiency = 81;
  const double fund = t.Cell(1, EquipmentFund);
  Run("\r\r");
  // Pay and maintenance still count as 0 spent: 81 falls to about 40.5 and then 20.25. The wear of
  // 505 / 506, cut to a whole number, leaves 20.
  const float afterPay = static_cast<float>((81 + 1000 / (1000 + 52000 * 1500.0) * 80) / 2);
  const float afterOperations =
      static_cast<float>((afterPay + 1000 / (1000 + 505 * 500000.0) * 80) / 2);
  EXPECT_EQ(v.ArmyEfficiency, std::floor(505 * static_cast<double>(afterOperations) / 506));
  EXPECT_DOUBLE_EQ(t.Cell(1, SoldiersDrafted), 21875);
  EXPECT_EQ(v.Soldiers, 52000.0f + 21875.0f);
  EXPECT_EQ(v.Population, 1750000.0f);
  EXPECT_DOUBLE_EQ(t.Cell(1, TechnologyRating), 100);
  EXPECT_DOUBLE_EQ(t.Cell(1, DefensiveStrength), 100);
  EXPECT_DOUBLE_EQ(t.Cell(1, EquipmentFund), fund);
  EXPECT_EQ(v.Treasury, 0.0f);
}

TEST_F(ArmyPhaseTest, EnterTwiceSpendsTheRecommendedMinimums) {
  v.Treasury = 1000000000;
  v.ArmyUnits = 500;
  // The first two prompts take two Enters each for the offered minimum, 78,000,000 and then
  // 250,000,000 for 500 units; the zeros decline the other four.
  Run("\r\r\r\r0\r0\r0\r0\r");
  EXPECT_EQ(v.Treasury, 1000000000.0f - 78000000.0f - 250000000.0f);
}

// 6,000,000 exceeds the treasury and 30,000 exceeds the 21,875 that may be drafted, so both
// prompts come back.
TEST_F(ArmyPhaseTest, AmountsAboveTheLimitsAreAskedAgain) {
  v.Treasury = 5000000;
  // The research takes the whole treasury: no defence, no equipment, no effect.
  Run("6000000\r0\r0\r5000000\r30000\r100\r");
  EXPECT_EQ(v.Treasury, 0.0f);
  EXPECT_DOUBLE_EQ(t.Cell(1, TechnologyRating), 100);
  EXPECT_DOUBLE_EQ(t.Cell(1, DefensiveStrength), 100);
  EXPECT_DOUBLE_EQ(t.Cell(1, SoldiersDrafted), 100);
}

TEST_F(ArmyPhaseTest, UnitPriceIsShownOnlyWhileEquipmentIsAsked) {
  // 50,000 soldiers man exactly these 500 units, so nothing can be bought and the 4,000,000 stays
  // in the fund.
  v.Soldiers = 50000;
  v.ArmyUnits = 500;
  std::string atPrompt16;
  std::string atPrompt14;
  const std::string rest = "4000000\r0\r";
  size_t next = 0;
  // The typed keys answer the first four prompts, and the responder takes over at the equipment
  // prompt. It copies the two rows on its first call, before it has supplied a digit, then hands
  // out one key per call and nothing once its script is used up.
  t.platform.autoResponder = [&](const platform::Frame& frame) -> std::optional<platform::Key> {
    if (next == 0) {
      atPrompt16 = platform::FrameRow(frame, 16);
      atPrompt14 = platform::FrameRow(frame, 14);
    }
    if (next == rest.size()) return std::nullopt;
    return platform::Key{static_cast<uint8_t>(rest[next++]), 0};
  };
  Run("0\r0\r0\r0\r");
  EXPECT_EQ(atPrompt16.substr(0, 27), "Units cost $2,000,000 each ");
  EXPECT_EQ(atPrompt14.substr(0, 37), "How Much to Spend on New Equipment ? ");
  EXPECT_EQ(t.Trimmed(16), "");
  EXPECT_DOUBLE_EQ(t.Cell(1, EquipmentFund), 4000000);
  EXPECT_EQ(v.Treasury, 96000000.0f);
}

// 16,777,216 has eight digits; its printed form, 1.677722E+07, is what is kept.
TEST_F(ArmyPhaseTest, TreasuryIsNormalisedBeforeThePrompts) {
  v.Treasury = 16777216;
  Run("0\r0\r0\r0\r0\r0\r");
  EXPECT_EQ(t.Trimmed(13), "Current Treasury  :  $    16,777,220");
  EXPECT_EQ(v.Treasury, 16777220.0f);
}

// With the double check on and a treasury of 1, the pay entry "1" takes a
// second Enter; the rest is skipped, as the treasury is then empty.
TEST_F(ArmyPhaseTest, DoubleCheckHoldsThePayEntry) {
  t.game.state.DoubleCheckOption = 1;
  v.Treasury = 1;
  // The final 0 answers the draft, which is asked even when the treasury is empty.
  Run("1\r\r0\r");
  EXPECT_EQ(v.Treasury, 0.0f);
  EXPECT_DOUBLE_EQ(t.Cell(1, SoldiersDrafted), 0);
}

// A treasury of 1 makes every armed entry take a second Enter: pay and
// maintenance do, research, defence, equipment and the draft take one.
TEST_F(ArmyPhaseTest, DoubleCheckIsArmedOnlyForPayAndMaintenance) {
  t.game.state.DoubleCheckOption = 1;
  v.Treasury = 1;
  // The doubled Enters follow the pay and the maintenance entry. If another prompt were armed too,
  // the script would no longer fit and the draft would not come out at 7.
  Run("0\r\r0\r\r0\r0\r0\r7\r");
  EXPECT_EQ(v.Treasury, 1.0f);
  EXPECT_DOUBLE_EQ(t.Cell(1, SoldiersDrafted), 7);
}

}  // namespace
