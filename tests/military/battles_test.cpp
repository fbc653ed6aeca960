/*
 * Fights battles with scripted random draws and compares the table, the free units and the report
 * with figures worked out by hand. ResolveBattle draws for the attack kill, then the defence kill,
 * then any re-manning, so queued draws must follow that order. A kill is units x efficiency x a
 * drawn percentage; weather and defensive strength scale the attacker's kill alone. The defender's
 * losses decide the land taken, and the share of land lost decides what else it gives up.
 * ResolveAttacks feeds the current country's orders into the same battles, and CloseBattleReport
 * ends the report.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "military/military.hpp"
#include "support/case_names.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;

// Three countries with plain, equal figures: 500 units, 60,000 soldiers,
// ratings of 100 (100 soldiers per unit), 10,000 square kilometres. Weather
// 100, so the weather factor is 1.
class Battles : public ::testing::Test {
 protected:
  // 60,000 soldiers are 10,000 more than 500 units need at 100 each, so neither side is re-manned
  // unless a test brings its soldiers down.
  Battles() {
    for (int c = 1; c <= 3; ++c) {
      t.Cell(c, ArmyUnits) = 500;
      t.Cell(c, Soldiers) = 60000;
      t.Cell(c, Population) = 1750000;
      t.Cell(c, TechnologyRating) = 100;
      t.Cell(c, DefensiveStrength) = 100;
      t.Cell(c, Land) = 10000;
      SetArmy(c, 80, 0);
    }
    g.state.WeatherQuality = 100;
  }
  // Efficiency comes first, free units second. ArmyUnits is a separate cell, and a defender's
  // losses are taken from both.
  void SetArmy(int c, double efficiency, double free) {
    g.ArmyThisYear[static_cast<size_t>(c)] = {efficiency, free};
  }
  double& Free(int c) { return g.ArmyThisYear[static_cast<size_t>(c)][1]; }
  double& Order(int a, int d) {
    return g.AttackMatrix[static_cast<size_t>(a)][static_cast<size_t>(d)];
  }
  void SinglePage() { g.state.SinglePageBattleOption = 1; }
  // Alpha (efficiency 100) sends 100 units against Bravo (efficiency 80),
  // which has the given free units before its two extra ones.
  void AlphaAttacksBravo(double bravoFree) {
    SetArmy(1, 100, 0);
    SetArmy(2, 80, bravoFree);
    Order(1, 2) = 100;
  }
  // Columns count from 1 as on the screen, hence the - 1.
  std::string At(int row, int column, size_t n) {
    return t.Row(row).substr(static_cast<size_t>(column - 1), n);
  }
  // Covers efficiency and free units as well as the table, because a kill that is not finite would
  // spread to both.
  bool AllCellsFinite() {
    for (const auto& row : g.table.cells)
      for (double cell : row)
        if (!std::isfinite(cell)) return false;
    for (const auto& army : g.ArmyThisYear)
      if (!std::isfinite(army[0]) || !std::isfinite(army[1])) return false;
    return true;
  }

  testing_support::TestGame t{3, 0};
  // Bound to a member of t, so t has to be declared first.
  game::Game& g = t.game;
};

// Draw 8 makes the attack kill exactly 100; draw 10 makes the defence kill
// 70 x 80 / 100 = 56. Bravo defends with 68 + 2 = 70 units: overrun of 30.
TEST_F(Battles, OverrunOfThirtyKillsCiviliansAndCostsTheAttackerMore) {
  AlphaAttacksBravo(68);
  const long long drawsBefore = g.random.draws;
  t.Draws({8, 10});
  // Queued beforehand, because the normal report pauses inside ResolveBattle.
  t.platform.Enter();
  military::ResolveBattle(g, 1, 2);

  // Each unit of overrun kills 500 civilians, 15,000 in all. The land is 2 square kilometres per
  // unit destroyed plus one for every 60 dead: 140 + 250 = 390, a share of 0.039.
  const double casualties = 30 * 500;
  const double land = std::floor(70 * 2 + casualties / 60);  // 390
  const double share = land / 10000;
  const double people = (1750000 - casualties) * share;
  EXPECT_EQ(land, 390);
  EXPECT_EQ(Free(2), 0);
  EXPECT_EQ(t.Cell(2, ArmyUnits), 500 - 70);
  EXPECT_EQ(t.Cell(1, ArmyUnits), 500 - (56 + 30));  // 56 destroyed + the overrun
  // The dead come off first and the share is taken from those left, so the order of the two steps
  // changes the result.
  EXPECT_EQ(t.Cell(2, Population), (1750000 - casualties) - people);
  // The two extra units carry no soldiers, so 68 units are charged and not 70: 60,000 - 2,340 -
  // 6,800 = 50,860.
  EXPECT_EQ(t.Cell(2, Soldiers), (60000 - 60000 * share) - 68 * 100);
  EXPECT_EQ(t.Cell(2, NationalAssets), 100000000 - 100000000 * share);
  EXPECT_EQ(t.Cell(2, Treasury), 100000000 - 100000000 * share);
  // Losing all land would cost 10 points of rating; a share of 0.039 costs 0.39.
  EXPECT_EQ(t.Cell(2, CreditRating), 100 - share * 10);
  EXPECT_EQ(t.Cell(1, Land), 10390);
  EXPECT_EQ(t.Cell(2, Land), 9610);
  EXPECT_EQ(t.Cell(1, Soldiers), 60000 - 100 * 86);
  EXPECT_EQ(g.random.draws - drawsBefore, 2);  // nobody needed re-manning
  EXPECT_EQ(g.continuity.BattleCount, 1);
}

TEST_F(Battles, NormalReportShowsOneBattlePerScreen) {
  AlphaAttacksBravo(68);
  t.Draws({8, 10});
  t.platform.Enter();
  military::ResolveBattle(g, 1, 2);

  EXPECT_EQ(t.Trimmed(4), "BATTLE  :");
  EXPECT_EQ(t.Trimmed(6), "Alpha On the Offence With 100 Units,");
  EXPECT_EQ(t.Trimmed(7), "Against Bravo With 68 Units :");
  EXPECT_EQ(t.Trimmed(9), "Alpha Units Destroyed  :  86");
  // The report leaves out the two extra units, although the table loses 70.
  EXPECT_EQ(t.Trimmed(10), "Bravo Units Destroyed  :  68");
  EXPECT_EQ(t.Trimmed(11), "Land Taken over by Alpha  :    390  Sq. km");
  // 15,000 killed in the overrun and 1,735,000 x 0.039 on the land taken.
  EXPECT_EQ(t.Trimmed(12), "Bravo Civilian Casualties :     82,665");
  EXPECT_EQ(At(13, 17, 33), "Please Press <Enter> to Continue.");
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
}

TEST_F(Battles, NormalReportLeavesOutTheDefenderLineWhenOnlyTheExtraUnitsFell) {
  AlphaAttacksBravo(68);
  Order(1, 2) = 2;  // attack kill floor(2 x 100 / 100) = 2, all of it the bonus
  t.Draws({8, 10});
  t.platform.Enter();
  military::ResolveBattle(g, 1, 2);

  // The defence kill of 56 is held at the 2 units sent.
  EXPECT_EQ(t.Trimmed(9), "Alpha Units Destroyed  :  2");
  // With the defender's line left out, the following lines move up by one. There is no overrun, so
  // the land is just 2 x 2 = 4.
  EXPECT_EQ(t.Trimmed(10), "Land Taken over by Alpha  :    4  Sq. km");
  EXPECT_EQ(t.Trimmed(11).substr(0, 27), "Bravo Civilian Casualties :");
  EXPECT_EQ(t.Cell(2, ArmyUnits), 498);
  // Losses of exactly the two extra units cost no soldiers.
  EXPECT_EQ(t.Cell(2, Soldiers), 60000 - 60000 * (4 / 10000.0));
}

// Bravo defends with 98 + 2 = 100 units and the attack kill is 100: the
// defence is broken with an overrun equal to the kill.
TEST_F(Battles, KillExactlyEqualToTheFreeUnitsCountsAsOverrunOfTheKill) {
  AlphaAttacksBravo(98);
  t.Draws({8, 10});
  t.platform.Enter();
  military::ResolveBattle(g, 1, 2);

  // Kill less free units would be 0 here, so the whole kill of 100 is the overrun: 50,000 dead,
  // and 200 + 833.3 is cut to 1,033 square kilometres.
  const double casualties = 100 * 500;
  const double land = std::floor(100 * 2 + casualties / 60);
  EXPECT_EQ(land, 1033);
  EXPECT_EQ(Free(2), 0);
  EXPECT_EQ(t.Cell(2, ArmyUnits), 400);
  // 80 destroyed by the defence, plus the overrun, but never more than sent.
  EXPECT_EQ(t.Cell(1, ArmyUnits), 400);
  EXPECT_EQ(t.Cell(1, Land), 10000 + land);
  const double share = land / 10000;
  EXPECT_EQ(t.Cell(2, Population), (1750000 - casualties) - (1750000 - casualties) * share);
}

TEST_F(Battles, DefenderWithoutLandLosesItsFreeUnitsAndNothingElse) {
  AlphaAttacksBravo(68);
  t.Cell(2, Land) = 0;
  // A copy of the whole table lets one comparison show that no cell of either side changed.
  const game::CountryTable before = g.table;
  const long long drawsBefore = g.random.draws;
  t.Draws({8, 10});
  t.platform.Enter();
  military::ResolveBattle(g, 1, 2);

  EXPECT_EQ(g.table.cells, before.cells);
  EXPECT_EQ(Free(2), 0);
  EXPECT_EQ(g.random.draws - drawsBefore, 2);  // both kills are drawn all the same
  EXPECT_EQ(t.Trimmed(10), "Bravo Has No More Land !!");
  EXPECT_EQ(t.Row(13), std::string(80, '\xdb'));
  EXPECT_EQ(At(12, 17, 33), "Please Press <Enter> to Continue.");
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
}

TEST_F(Battles, SinglePageShowsNoMoreLandAndNoPause) {
  SinglePage();
  AlphaAttacksBravo(68);
  t.Cell(2, Land) = 0;
  // No Enter is queued, so a pause would find no key and end the test.
  t.Draws({8, 10});
  military::ResolveBattle(g, 1, 2);
  EXPECT_EQ(t.Trimmed(6), "Alpha       100      Bravo          68    :     No More Land !");
}

struct AllLandCase {
  const char* name;
  // Goes straight into SinglePageBattleOption, where 0 selects the report with one battle per
  // screen.
  int16_t singlePage;
  double bravoSoldiers;  // after the battle
};

void PrintTo(const AllLandCase& c, std::ostream* os) {
  *os << c.name;
}

class TakingAllLand : public Battles, public ::testing::WithParamInterface<AllLandCase> {};

// Bravo has 300 km2: the 390 km2 it would lose are capped, the whole share is
// taken, and its soldiers drop to 0 before the soldier losses. Only the
// normal report re-mans its 430 units then (draw 3: 103 soldiers each).
TEST_P(TakingAllLand, TakesEverythingOnTheLand) {
  g.state.SinglePageBattleOption = GetParam().singlePage;
  AlphaAttacksBravo(68);
  t.Cell(2, Land) = 300;
  // The fourth draw is a spare: Alpha keeps 51,400 soldiers for 414 units that need 41,400, so it
  // is not re-manned.
  t.Draws({8, 10, 3, 4});
  if (GetParam().singlePage == 0) t.platform.Enter();
  military::ResolveBattle(g, 1, 2);

  EXPECT_EQ(t.Cell(1, Land), 10300);
  EXPECT_EQ(t.Cell(2, Land), 0);
  EXPECT_EQ(t.Cell(2, Population), 0);
  EXPECT_EQ(t.Cell(2, NationalAssets), 0);
  EXPECT_EQ(t.Cell(2, Treasury), 0);
  EXPECT_EQ(t.Cell(2, CreditRating), 90);
  EXPECT_EQ(t.Cell(2, Soldiers), GetParam().bravoSoldiers);
  if (GetParam().singlePage == 0) {
    EXPECT_EQ(t.Trimmed(12), "Bravo Civilian Casualties :  1,750,000");
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothLayouts, TakingAllLand,
    ::testing::Values(AllLandCase{.name = "OneBattlePerScreen",
                                  .singlePage = 0,
                                  .bravoSoldiers = (100 + 3) * 430.0},
                      AllLandCase{.name = "SinglePage", .singlePage = 1, .bravoSoldiers = 0}),
    testing_support::ByName{});

TEST_F(Battles, SinglePageShowsTheLandTakenCappedAtTheDefendersLand) {
  SinglePage();
  AlphaAttacksBravo(68);
  t.Cell(2, Land) = 300;
  t.Draws({8, 10});
  military::ResolveBattle(g, 1, 2);
  // The columns are units lost by the attacker, units lost by the defender, and land: 300 instead
  // of the 390 worked out from the losses.
  EXPECT_EQ(At(6, 46, 20), "   86     68     300");
}

struct WeatherCase {
  const char* name;
  int draw;
  // The product is cut, not rounded: 93 x 0.8 = 74.4 gives 74, and 108 x 0.8 = 86.4 gives 86.
  double kill;
};

void PrintTo(const WeatherCase& c, std::ostream* os) {
  *os << c.name;
}

class Weather64 : public Battles, public ::testing::WithParamInterface<WeatherCase> {};

// Weather 64 scales the kill by 0.8: floor((92 + draw) x 0.8), 74 to 86.
TEST_P(Weather64, AttackKillRange) {
  SinglePage();
  g.state.WeatherQuality = 64;
  // 1,000 free units keep the battle far from an overrun, so the drop in ArmyUnits is the bare
  // attack kill.
  AlphaAttacksBravo(1000);
  t.Draws({GetParam().draw, 1});
  military::ResolveBattle(g, 1, 2);
  EXPECT_EQ(t.Cell(2, ArmyUnits), 500 - GetParam().kill);
}

INSTANTIATE_TEST_SUITE_P(Draws, Weather64,
                         ::testing::Values(WeatherCase{.name = "LowestDraw", .draw = 1, .kill = 74},
                                           WeatherCase{.name = "MiddleDraw", .draw = 8, .kill = 80},
                                           WeatherCase{
                                               .name = "HighestDraw", .draw = 16, .kill = 86}),
                         testing_support::ByName{});

TEST_F(Battles, DefensiveStrengthAndEfficiencyScaleTheKills) {
  SinglePage();
  AlphaAttacksBravo(200);
  Order(1, 2) = 200;
  SetArmy(1, 90, 0);
  SetArmy(2, 70, 200);
  t.Cell(2, DefensiveStrength) = 125;
  g.state.WeatherQuality = 81;
  t.Draws({5, 7});
  military::ResolveBattle(g, 1, 2);
  // 180 x 0.97 x 0.9 / 1.25 = 125.7, cut to 125. Defensive strength divides the attacker's kill;
  // it does not raise the defender's own.
  const double attackKill =
      std::floor(200 * 90 / 100.0 * (92 + 5) / 100 * std::sqrt(81 / 100.0) / (125 / 100.0));
  // The 202 units include the two extra ones: 141.4 x 0.97 = 137.2, cut to 137. Weather does not
  // enter here.
  const double defenceKill = std::floor(202 * 70 / 100.0 * (90 + 7) / 100);
  EXPECT_EQ(t.Cell(2, ArmyUnits), 500 - attackKill);
  EXPECT_EQ(t.Cell(1, ArmyUnits), 500 - defenceKill);
  // The two extra units stay in the free count after the battle: 202 - 125 = 77.
  EXPECT_EQ(Free(2), 202 - attackKill);
}

// Both sides keep too few soldiers for their units; the defender is re-manned
// first (draw 3), then the attacker (draw 4), each at 200 - technology per unit.
TEST_F(Battles, UnitsLeftWithoutSoldiersAreReManned) {
  SinglePage();
  AlphaAttacksBravo(68);
  t.Cell(1, Soldiers) = 1000;
  t.Cell(1, TechnologyRating) = 150;
  t.Cell(2, Soldiers) = 2000;
  t.Draws({8, 10, 3, 4});
  military::ResolveBattle(g, 1, 2);
  // Bravo has 500 - 70 = 430 units left and Alpha 500 - 86 = 414, so the new strengths are 44,290
  // and 22,356. The old soldiers are replaced, not topped up.
  EXPECT_EQ(t.Cell(2, Soldiers), (100 + 3) * 430.0);
  EXPECT_EQ(t.Cell(1, Soldiers), (50 + 4) * 414.0);
}

TEST_F(Battles, DefenderLosingFewerThanItsExtraUnitsGainsSoldiers) {
  SinglePage();
  AlphaAttacksBravo(68);
  Order(1, 2) = 1;  // attack kill floor(1 x 100 / 100) = 1
  t.Draws({8, 10});
  military::ResolveBattle(g, 1, 2);
  EXPECT_EQ(t.Cell(2, ArmyUnits), 499);
  // Soldiers are charged for the loss less the two extra units, 1 - 2 = -1, which adds 100. Before
  // that, 12 go with the land share of 0.0002.
  EXPECT_EQ(t.Cell(2, Soldiers), (60000 - 60000 * (2 / 10000.0)) + 100);
}

TEST_F(Battles, WorldMarketAttacksWithItsOwnArmyAndGainsLand) {
  SinglePage();
  SetArmy(0, 100, 50000);
  SetArmy(2, 80, 68);
  Order(0, 2) = 100;
  // ResolveAttacks works through the matrix row of the current country, so 0 makes the World
  // Market the attacker.
  g.state.CurrentCountry = 0;
  t.Draws({8, 10, 1});
  military::ResolveAttacks(g);
  EXPECT_EQ(t.Cell(0, Land), 390);
  EXPECT_EQ(t.Cell(2, Land), 9610);
  // Battle losses are not charged to the World Market: its table cells end at 0 and its 50,000
  // units stay free.
  EXPECT_EQ(t.Cell(0, ArmyUnits), 0);
  EXPECT_EQ(t.Cell(0, Soldiers), 0);
  EXPECT_EQ(Free(0), 50000);
  EXPECT_EQ(At(6, 1, 10), "World Mrk ");
}

TEST_F(Battles, ResolveAttacksSkipsItselfTheEliminatedAndEmptyOrdersButFightsTheSurrendering) {
  testing_support::TestGame big{5, 0};
  game::Game& b = big.game;
  b.state.SinglePageBattleOption = 1;
  b.state.CurrentCountry = 1;
  // By target: nothing for the World Market, 40 for Alpha itself, 10 each for Bravo and Charlie,
  // and two empty orders. The states set below leave Charlie as the one battle.
  b.AttackMatrix[1] = {0, 40, 10, 10, 0, 0};
  big.Cell(2, Eliminated) = game::kOutOfTheGame;
  big.Cell(3, Eliminated) = game::kSurrendering;
  military::ResolveAttacks(b);
  EXPECT_EQ(b.continuity.BattleCount, 1);
  EXPECT_EQ(big.Trimmed(6), "");
  // A defender's row is its number plus 4, so Charlie stands on row 7 even with row 6 empty.
  EXPECT_EQ(big.Row(7).substr(0, 26), "Alpha        10      Charl");
  EXPECT_EQ(big.Trimmed(8), "");
}

TEST_F(Battles, SinglePageLaysOutHeaderAndBattleLine) {
  SinglePage();
  AlphaAttacksBravo(68);
  t.Draws({8, 10});
  military::ResolveBattle(g, 1, 2);
  EXPECT_EQ(t.Trimmed(3), "");
  EXPECT_EQ(t.Trimmed(4), "Attacker    Units    Defender      Units  :   A-dstr D-dstr   Land");
  EXPECT_EQ(t.Trimmed(6), std::string("Alpha    ") + " " + "  100" + "      " + "Bravo      " +
                              " " + "   68" + "    :  " + "   86" + "  " + "   68" + "  " +
                              "   390");
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
}

TEST_F(Battles, SinglePageBattlesAgainstTheSameDefenderShareItsRow) {
  SinglePage();
  AlphaAttacksBravo(68);
  SetArmy(3, 100, 0);
  Order(3, 2) = 10;
  t.Draws({8, 10, 8, 10});
  military::ResolveBattle(g, 1, 2);
  military::ResolveBattle(g, 3, 2);
  // The later battle overwrites the line of the earlier one. Bravo shows 0 because the first
  // battle used up its free units and the two extra ones are not displayed.
  EXPECT_EQ(t.Row(6).substr(0, 45), "Charlie      10      Bravo           0    :  ");
}

// The page pauses when the ninth battle has been shown and then after every
// eighth one; a pause asked for without a key queued ends the test with
// InputClosed.
TEST_F(Battles, SinglePagePausesAfterTheNinthBattleAndEveryEighthAfter) {
  SinglePage();
  // One unit at efficiency 50 kills at most 0.5 x 1.08 = 0.54, cut to 0, so the battles can repeat
  // without scripted draws and without wearing Bravo down.
  SetArmy(1, 50, 0);
  Order(1, 2) = 1;
  for (int battle = 1; battle <= 8; ++battle) military::ResolveBattle(g, 1, 2);
  EXPECT_EQ(g.continuity.BattleCount, 8);
  t.platform.Enter();
  military::ResolveBattle(g, 1, 2);
  // The count restarts at 1 and not at 0, so eight more battles, not nine, lead to the next pause.
  EXPECT_EQ(g.continuity.BattleCount, 1);
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
  EXPECT_EQ(At(12, 17, 33), "Please Press <Enter> to Continue.");
  EXPECT_EQ(t.Row(13), std::string(80, '\xdb'));
  for (int battle = 10; battle <= 16; ++battle) military::ResolveBattle(g, 1, 2);
  EXPECT_EQ(g.continuity.BattleCount, 8);
  t.platform.Enter();
  military::ResolveBattle(g, 1, 2);
  EXPECT_EQ(g.continuity.BattleCount, 1);
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
}

TEST_F(Battles, CloseBattleReportWithoutBattles) {
  t.platform.Enter();
  military::CloseBattleReport(g);
  EXPECT_EQ(At(4, 17, 11), "No Battles.");
  // Without battles the pause line starts at column 36; after battles it starts at column 17.
  EXPECT_EQ(At(12, 36, 33), "Please Press <Enter> to Continue.");
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
}

TEST_F(Battles, CloseBattleReportPausesOnlyOnTheSinglePage) {
  // Set by hand, because the closing report looks at the count and needs no real battle.
  g.continuity.BattleCount = 3;
  military::CloseBattleReport(g);  // the normal report has paused already: no key
  EXPECT_EQ(t.Trimmed(12), "");
  SinglePage();
  t.platform.Enter();
  military::CloseBattleReport(g);
  EXPECT_EQ(At(12, 17, 33), "Please Press <Enter> to Continue.");
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
}

// A defender with no units and no people left, and armies at the edges of
// their ranges: nothing that is not finite may reach the table.
struct EdgeCase {
  const char* name;
  double attackerEfficiency;
  // 0 puts a zero into the divisor of the attack kill. With efficiency 0 as well, the quotient is
  // 0 / 0, which is NaN in IEEE arithmetic and would spread to every cell computed from it.
  double defensiveStrength;
  double bravoPopulation;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
  *os << c.name;
}

class BattleEdges : public Battles, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(BattleEdges, TableStaysFinite) {
  SinglePage();
  // Bravo fights with the two extra units alone, while its table cell holds none to lose; hence
  // the checks below that units and people do not go negative.
  AlphaAttacksBravo(0);
  SetArmy(1, GetParam().attackerEfficiency, 0);
  t.Cell(2, ArmyUnits) = 0;
  t.Cell(2, DefensiveStrength) = GetParam().defensiveStrength;
  t.Cell(2, Population) = GetParam().bravoPopulation;
  t.Draws({8, 10});
  military::ResolveBattle(g, 1, 2);
  EXPECT_TRUE(AllCellsFinite()) << GetParam().name;
  EXPECT_GE(t.Cell(2, Population), 0);
  EXPECT_GE(t.Cell(2, ArmyUnits), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BattleEdges,
                         ::testing::Values(EdgeCase{.name = "no units, no people",
                                                    .attackerEfficiency = 100,
                                                    .defensiveStrength = 100,
                                                    .bravoPopulation = 0},
                                           EdgeCase{.name = "no efficiency, no defence",
                                                    .attackerEfficiency = 0,
                                                    .defensiveStrength = 0,
                                                    .bravoPopulation = 1750000},
                                           EdgeCase{.name = "no defence",
                                                    .attackerEfficiency = 100,
                                                    .defensiveStrength = 0,
                                                    .bravoPopulation = 1750000}),
                         testing_support::ByName{});

TEST_F(Battles, AttackWithoutEfficiencyAgainstNoDefenceDestroysNothing) {
  SinglePage();
  AlphaAttacksBravo(68);
  SetArmy(1, 0, 0);
  t.Cell(2, DefensiveStrength) = 0;
  t.Draws({8, 10});
  military::ResolveBattle(g, 1, 2);
  // The quotient 0 / 0 has to count as a kill of 0: Bravo keeps its 500 units and 68 + 2 = 70 free
  // ones.
  EXPECT_EQ(t.Cell(2, ArmyUnits), 500);
  EXPECT_EQ(Free(2), 70);
}

}  // namespace
