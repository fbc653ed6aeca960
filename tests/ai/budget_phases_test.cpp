// The money phases of a computer turn: food, army and services, equipment,
// draft, research and defence, and the industry subsidies. The amounts go
// through the shared rules, so the expectations follow those rules' formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/computer_phases.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;
using testing_support::TestGame;

// Checks how a computer country spends its money, one phase at a time. The tests prepare the
// turn's working values, script the draws, call one phase function and compare the treasury and
// the fields it pays for with amounts worked out here. The treasury is a float that is reduced
// after each payment, so later amounts depend on earlier ones and on their rounding, and the
// expectations round at the same points. Several tests pin down a negative treasury, where a share
// of the money would otherwise become a negative payment.
constexpr int kMe = 2;

// Keeps the float's exact value in double arithmetic. Writing 0.7 instead of F(0.7f) would give
// slightly different amounts and break the exact comparisons.
double F(float value) {
  return static_cast<double>(value);
}

class Budget : public ::testing::Test {
 protected:
  void SetUp() override {
    t.StartTurn(kMe);
    // Weather 85 and agriculture at 100: the harvest is exactly 440 per km².
    t.game.state.WeatherQuality = 85;
  }
  double& Mine(game::CountryField field) { return t.Cell(kMe, field); }
  // Only strategy 1 sets the aggressive flag. Strategies 2 and 7 come without it, so a phase that
  // treats them as aggressive must be going by the strategy number.
  ai::TurnPlan Plan(int strategy) { return ai::TurnPlan{strategy, strategy == 1 ? 1 : 0}; }

  TestGame t{1, 2};
};

// Phase 3: food. Population 1,750,000 is the food need.

TEST_F(Budget, ShortCountryWithdrawsItsOfferAndBuysBelow150PlusR) {
  struct Case {
    double worldPrice;
    int r;
    bool buys;
  };
  for (const Case c : {Case{.worldPrice = 154, .r = 5, .buys = true},
                       Case{.worldPrice = 155, .r = 5, .buys = false},
                       Case{.worldPrice = 159, .r = 10, .buys = true},
                       Case{.worldPrice = 160, .r = 10, .buys = false}}) {
    // A new game for each case, because the phase changes the food, the offer and the treasury.
    TestGame g{1, 2};
    g.StartTurn(kMe);
    g.game.state.WeatherQuality = 85;
    g.Cell(kMe, Land) = 1000;  // harvest 440,000; with the reserve 490,000
    g.Cell(kMe, FoodOfferUnits) = 100000;
    g.Cell(0, FoodOfferPrice) = c.worldPrice;
    g.game.turn.Treasury = 1e9f;
    g.Draws({c.r});
    ai::TurnPlan plan{0, 0};
    ai::ManageFood(g.game, plan);
    EXPECT_EQ(g.Cell(kMe, FoodOfferUnits), 0);
    // The need less the 590,000 available, plus 50,000 on top: 1,210,000 units. At a price of 154
    // they cost 186,340,000.
    const double amount = 1750000.0 - 590000 + 50000;
    if (c.buys) {
      EXPECT_EQ(g.game.turn.Treasury, static_cast<float>(1e9 - amount * c.worldPrice))
          << c.worldPrice;
      // FoodRatio holds the amount of food handed out at this point: 590,000 + 1,210,000 =
      // 1,800,000, which is the need plus the extra 50,000.
      EXPECT_EQ(g.game.turn.FoodRatio, 1.8e6f);
    } else {
      EXPECT_EQ(g.game.turn.Treasury, 1e9f) << c.worldPrice;
      EXPECT_EQ(g.game.turn.FoodRatio, 590000.0f);
    }
    EXPECT_EQ(g.Cell(kMe, FoodReserve), 0);
  }
}

// A surplus begins above three years' need, here 5,250,000. A quarter of the 13,250,000, or
// 3,312,500, joins the 1,001 units already on offer, and the new price replaces the old one for
// the whole offer.
TEST_F(Budget, LargeHarvestPutsAQuarterOnTheMarketAt276To325) {
  for (const int draw : {1, 50}) {
    TestGame g{1, 2};
    g.StartTurn(kMe);
    g.game.state.WeatherQuality = 85;
    g.Cell(kMe, Land) = 30000;  // 13,200,000 + 50,000 in store
    g.Cell(kMe, FoodOfferUnits) = 1001;
    g.Cell(kMe, FoodOfferPrice) = 100;
    // The first draw is the buying threshold, which is read even though nothing is short. The
    // second sets the price.
    g.Draws({3, draw});
    ai::TurnPlan plan{0, 0};
    ai::ManageFood(g.game, plan);
    const double available = 13250000 * F(0.75f);
    EXPECT_EQ(g.Cell(kMe, FoodOfferUnits), std::floor(13250000 / 4.0 + 1001));
    EXPECT_EQ(g.Cell(kMe, FoodOfferPrice), 275 + draw);
    EXPECT_EQ(g.game.turn.FoodRatio, static_cast<float>(F(1.5f) * 1750000));
    // The remaining 9,937,500 units feed the people at one and a half times their need, 2,625,000,
    // and 7,312,500 go into store.
    EXPECT_EQ(g.Cell(kMe, FoodReserve), std::floor(available - F(1.5f) * 1750000));
    EXPECT_EQ(plan.aggressive, 0);
  }
}

// One more km² would add 440 units and pass the limit. The empty script shows that the threshold
// draw was read.
TEST_F(Budget, ThreeYearsNeedIsNotYetASurplus) {
  Mine(Land) = 11818;  // 5,199,920 + 50,000 = 5,249,920 < 3 x 1,750,000
  t.Draws({3});
  ai::TurnPlan plan{0, 0};
  ai::ManageFood(t.game, plan);
  EXPECT_EQ(Mine(FoodOfferUnits), 0);
  EXPECT_TRUE(t.game.random.scripted.empty());
  EXPECT_EQ(Mine(FoodReserve), 5249920 - std::floor(F(1.5f) * 1750000));
}

// The phase sets the aggressive flag from the strategy, which is why the plan starts with 0. The
// country buys a further year's need, 1,750,000 units at 100 for 175,000,000, and hands out all
// 15,000,000. The price draw of 50 stays unread because no offer is made.
TEST_F(Budget, AggressiveCountryNeverOffersBuysMoreAndDistributesAll) {
  Mine(Land) = 30000;
  t.Cell(0, FoodOfferPrice) = 100;
  t.game.turn.Treasury = 2e9f;
  t.Draws({3, 50});
  ai::TurnPlan plan{1, 0};
  ai::ManageFood(t.game, plan);
  EXPECT_EQ(plan.aggressive, 1);
  EXPECT_EQ(Mine(FoodOfferUnits), 0);
  EXPECT_EQ(t.game.random.scripted.size(), 1u);
  EXPECT_EQ(t.game.turn.Treasury, 1.825e9f);
  EXPECT_EQ(t.game.turn.FoodRatio, 15e6f);
  EXPECT_EQ(Mine(FoodReserve), 0);
}

TEST_F(Budget, AggressiveExtraPurchaseNeedsACheapOfferAndMoney) {
  struct Case {
    double worldPrice;
    float treasury;
  };
  // At 110 the offer is too dear; 1,750,000,000 is not more than 1,000 per inhabitant.
  for (const Case c :
       {Case{.worldPrice = 110, .treasury = 2e9f}, Case{.worldPrice = 100, .treasury = 1.75e9f}}) {
    TestGame g{1, 2};
    g.StartTurn(kMe);
    g.game.state.WeatherQuality = 85;
    g.Cell(kMe, Land) = 30000;
    g.Cell(0, FoodOfferPrice) = c.worldPrice;
    g.game.turn.Treasury = c.treasury;
    g.Draws({3});
    ai::TurnPlan plan{1, 0};
    ai::ManageFood(g.game, plan);
    EXPECT_EQ(g.game.turn.Treasury, c.treasury);
    // Without the purchase, the whole 13,250,000 is still handed out rather than stored.
    EXPECT_EQ(g.game.turn.FoodRatio, 13.25e6f);
  }
}

// Phase 4: army and services. Population 1,000,000 (services minimum
// 500,000,000), 50,000 soldiers and 500 units (army minimum 325,000,000).

enum class ServicesRule { SeventyPercent, FiftyEightPercent, AboveMinimum };

// The army payment is given as an amount, but services only as a rule, because they are worked out
// from what the army leaves.
struct SpendingCase {
  const char* name;
  float treasury;
  int strategy = 0;
  std::vector<int> draws = {};
  double army;
  ServicesRule services;
};

constexpr double kArmyMinimum = 325000000;
constexpr double kServicesMinimum = 500000000;

// The treasury passed in is the one after the army was paid. AboveMinimum ignores it and gives
// 550,000,000.
double Services(ServicesRule rule, double treasury) {
  switch (rule) {
    case ServicesRule::SeventyPercent:
      return treasury * F(0.7f);
    case ServicesRule::FiftyEightPercent:
      return treasury * F(0.58f);
    case ServicesRule::AboveMinimum:
      break;
  }
  return F(1.1f) * kServicesMinimum;
}

class Spending : public Budget {
 protected:
  void SetUp() override {
    // Goes first because it starts the turn; the values below then replace that turn's own.
    Budget::SetUp();
    t.game.turn.Population = 1e6f;
    t.game.turn.Soldiers = 50000;
    t.game.turn.ArmyUnits = 500;
    t.game.turn.ArmyEfficiency = 80;
    t.game.turn.ServicesQuality = 90;
  }
};

// Where a draw is used, the army gets its minimum times 0.9 plus a tenth of the draw, so 1 pays
// about the minimum and 9 pays 1.8 times it, 585,000,000. A treasury of 2,000,000,000 pays a
// fifth, 400,000,000, without a draw. Only strategy -1 cuts this to 94 %, 376,000,000.
TEST_F(Spending, ArmyAndServicesFollowTheTreasuryBands) {
  const SpendingCase cases[] = {
      {.name = "below the army minimum",
       .treasury = 2e8f,
       .army = 1e8,
       .services = ServicesRule::SeventyPercent},
      {.name = "ten times the minimum",
       .treasury = 4e9f,
       .draws = {9},
       .army = (9 / 10.0 + F(0.9f)) * kArmyMinimum,
       .services = ServicesRule::AboveMinimum},
      {.name = "below the services minimum",
       .treasury = 4e8f,
       .army = kArmyMinimum / 2,
       .services = ServicesRule::SeventyPercent},
      {.name = "below minimum plus three quarters",
       .treasury = 6e8f,
       .army = F(0.6f) * kArmyMinimum,
       .services = ServicesRule::SeventyPercent},
      {.name = "below twice that",
       .treasury = 1e9f,
       .draws = {1},
       .army = (1 / 10.0 + F(0.9f)) * kArmyMinimum,
       .services = ServicesRule::SeventyPercent},
      {.name = "services at 58 percent",
       .treasury = 1.2e9f,
       .draws = {1},
       .army = (1 / 10.0 + F(0.9f)) * kArmyMinimum,
       .services = ServicesRule::FiftyEightPercent},
      {.name = "well off",
       .treasury = 2e9f,
       .army = 2e9 * F(0.2f),
       .services = ServicesRule::AboveMinimum},
      {.name = "defensive pays 0.94",
       .treasury = 2e9f,
       .strategy = -1,
       .army = 2e9 * F(0.2f) * F(0.94f),
       .services = ServicesRule::AboveMinimum},
      {.name = "strategy -2 pays in full",
       .treasury = 2e9f,
       .strategy = -2,
       .army = 2e9 * F(0.2f),
       .services = ServicesRule::AboveMinimum},
  };
  for (const SpendingCase& c : cases) {
    SetUp();
    t.game.turn.Treasury = c.treasury;
    for (int d : c.draws) t.Draws({d});
    ai::SpendOnArmyAndServices(t.game, Plan(c.strategy));
    // Rounded to float before services are worked out, as the treasury itself is. Keeping the
    // double would shift the services amount and break the exact comparison below.
    const float afterArmy = static_cast<float>(F(c.treasury) - c.army);
    const double services = Services(c.services, afterArmy);
    EXPECT_EQ(t.game.turn.Treasury, static_cast<float>(F(afterArmy) - services)) << c.name;
    // Quality becomes the mean of the old 90 and 100 times the root of the share of the minimum
    // paid. At 1.1 times the minimum that is (90 + 104.9) / 2, about 97.4.
    EXPECT_FLOAT_EQ(t.game.turn.ServicesQuality,
                    static_cast<float>((90 + std::sqrt(services / kServicesMinimum) * 100) / 2))
        << c.name;
    EXPECT_TRUE(t.game.random.scripted.empty()) << c.name;
  }
}

// Army spending above the treasury (1.8 x an army minimum of 1,750,000,000
// from 2,200,000,000) leaves it negative: services then get nothing rather
// than a negative amount.
TEST_F(Spending, OverspentTreasuryGivesServicesNothing) {
  t.game.turn.Soldiers = 500000;
  t.game.turn.ArmyUnits = 2000;
  t.game.turn.Treasury = 2.2e9f;
  t.Draws({9});
  ai::SpendOnArmyAndServices(t.game, Plan(0));
  EXPECT_EQ(t.game.turn.Treasury, static_cast<float>(2.2e9 - (0.9 + F(0.9f)) * 1.75e9));
  EXPECT_EQ(t.game.turn.ServicesQuality, 45);
}

TEST_F(Spending, NegativeTreasurySpendsNothingOnArmyOrServices) {
  t.game.turn.Treasury = -1e8f;
  ai::SpendOnArmyAndServices(t.game, Plan(0));
  EXPECT_EQ(t.game.turn.Treasury, -1e8f);
  EXPECT_EQ(t.game.turn.ServicesQuality, 45);
  // With nothing paid, the 1,000 added to both payment and minimum leaves a tiny share, so
  // efficiency falls to just above half of its old 80.
  EXPECT_FLOAT_EQ(t.game.turn.ArmyEfficiency,
                  static_cast<float>((80 + 1000 / (1000 + kArmyMinimum) * 80) / 2));
}

// Phase 5: equipment, draft, research and defence. Population 1,600,000
// drafts 20,000 soldiers, which makes 30,000 into 50,000: exactly enough for
// the 500 units at technology 100, so no units are bought or disbanded.

enum class Branch { Defensive, Regular, Aggressive };

// The branch is stated for each case instead of being derived from the strategy, so the test does
// not repeat the choice it checks.
struct EquipmentCase {
  int strategy;
  float treasury = 1e9f;
  double fund = 0;
  Branch branch;
};

// Reads only the treasury and the fund from the case. The strategy reaches the phase through the
// plan.
void Prepare(TestGame& g, const EquipmentCase& c) {
  g.StartTurn(kMe);
  g.game.turn.Population = 1.6e6f;
  g.game.turn.Soldiers = 30000;
  g.game.turn.ArmyUnits = 500;
  g.game.turn.Treasury = c.treasury;
  g.Cell(kMe, EquipmentFund) = c.fund;
}

using Equipment = Budget;

// For strategy 0 and a treasury of 1,000,000,000 the fund is filled to 600,000,000, which leaves
// 400,000,000. Defence gets 80,000,000 and research 40,000,000 plus half the fund, 340,000,000 in
// all. The treasury ends at 280,000,000, technology at about 104.86 and defence at 101.6.
TEST_F(Equipment, FundResearchAndDefenceFollowTheStrategy) {
  const EquipmentCase cases[] = {
      {.strategy = -1, .branch = Branch::Defensive},
      {.strategy = 0, .branch = Branch::Regular},
      {.strategy = 1, .branch = Branch::Aggressive},
      {.strategy = -2, .branch = Branch::Defensive},
      {.strategy = 2, .branch = Branch::Aggressive},
      {.strategy = 0, .fund = 8e8, .branch = Branch::Regular},
      {.strategy = -1, .fund = 8e8, .branch = Branch::Defensive},
      // More than the treasury goes into the fund; defence gets nothing.
      {.strategy = 7, .branch = Branch::Aggressive},
  };
  for (const EquipmentCase& c : cases) {
    TestGame g{1, 2};
    Prepare(g, c);
    ai::EquipDraftAndResearch(g.game, Plan(c.strategy));

    const double target = (c.strategy / 6.0 + F(0.6f)) * F(c.treasury);
    // A fund above its target pays back the difference: with 800,000,000 in it and a target of
    // 600,000,000, the treasury rises to 1,200,000,000.
    const float afterFund = static_cast<float>(F(c.treasury) - (target - c.fund));
    double defense = 0;
    double research = 0;
    float treasury = 0;
    switch (c.branch) {
      case Branch::Defensive:
        defense = F(afterFund) / 4;
        treasury = static_cast<float>(F(afterFund) * F(0.8f));
        break;
      case Branch::Regular:
        defense = F(afterFund) / 5;
        research = defense / 2;
        treasury = static_cast<float>(F(afterFund) * F(0.7f));
        break;
      case Branch::Aggressive:
        // Strategy 7 aims at about 177 % of the treasury, which makes the remainder negative. The
        // lower bound keeps defence from losing strength, and research then gets only its half of
        // the fund.
        defense = std::max(0.0, F(afterFund) * F(0.1f));
        research = defense * 2;
        treasury = static_cast<float>(F(afterFund) * F(0.7f));
        break;
    }
    // No units are bought in these cases, so half the fund goes into research and the other half
    // stays in it.
    research += target / 2;
    const std::string name =
        "strategy " + std::to_string(c.strategy) + ", fund " + std::to_string(c.fund);
    EXPECT_EQ(g.Cell(kMe, SoldiersDrafted), 20000) << name;
    EXPECT_EQ(g.game.turn.ArmyUnits, 500) << name;
    EXPECT_DOUBLE_EQ(g.Cell(kMe, EquipmentFund), target / 2) << name;
    EXPECT_EQ(g.game.turn.Treasury, treasury) << name;
    EXPECT_DOUBLE_EQ(g.Cell(kMe, TechnologyRating), 100 + research / 70000000) << name;
    EXPECT_DOUBLE_EQ(g.Cell(kMe, DefensiveStrength), 100 + defense / 50000000) << name;
  }
}

// A negative treasury sets nothing aside: the fund returns what it holds,
// and no units are disbanded to pay for a negative fund.
TEST_F(Equipment, NegativeTreasuryEmptiesTheFundAndBuysNothing) {
  Prepare(t, {0, -1e8f, 5e7, Branch::Regular});
  ai::EquipDraftAndResearch(t.game, Plan(0));
  EXPECT_EQ(Mine(EquipmentFund), 0);
  EXPECT_EQ(t.game.turn.ArmyUnits, 500);
  EXPECT_EQ(t.game.turn.Treasury, static_cast<float>(-5e7 * F(0.7f)));
  EXPECT_EQ(Mine(TechnologyRating), 100);
  EXPECT_EQ(Mine(DefensiveStrength), 100);
}

// Phase 6: subsidies. With 100,000,000 people and a treasury of 100,000,000
// no condition passes 120, and tax rates of 41 or less never act.

class Subsidies : public Budget {
 protected:
  void SetUp() override {
    Budget::SetUp();
    t.game.turn.Population = 1e8f;
    t.game.turn.Soldiers = 50000;
    t.game.turn.ArmyUnits = 500;
  }
};

TEST_F(Subsidies, ThreeSubsidiesSpendTheWholeTreasury) {
  for (const int draw : {1, 6}) {
    SetUp();
    // The phase raises these fields, so a second pass has to start from the same values as the
    // first.
    for (auto field : {DefenseIndustry, AgricultureIndustry, OtherIndustry}) Mine(field) = 100;
    Mine(NationalAssets) = 1e8;
    t.game.turn.Treasury = 1e8f;
    t.Draws({draw, 8, 8, 8, 8});
    ai::SubsidiseIndustries(t.game);

    // The subsidies are paid one after another, each from what is left. With draw 1 the other
    // industry gets 51 %, 51,000,000; defence gets 45 % of the remaining 49,000,000, about
    // 22,050,000; agriculture takes the last 26,950,000.
    const double other = (50 + draw) * 1e8 / 100;
    const float afterOther = static_cast<float>(1e8 - other);
    const double defense = F(afterOther) * F(0.45f);
    const float afterDefense = static_cast<float>(F(afterOther) - defense);
    const double agriculture = F(afterDefense);
    EXPECT_EQ(t.game.turn.Treasury, 0) << draw;
    EXPECT_DOUBLE_EQ(Mine(OtherIndustry), 100 + other / 1e8 * F(0.2f)) << draw;
    // The divisor grows with the army: 50,000,000 for 500 units, 5,000,000 for 50,000 soldiers and
    // a fixed 1,000,000. With draw 1 the rating rises by about 1.97.
    EXPECT_DOUBLE_EQ(Mine(DefenseIndustry),
                     100 + defense / (500 * 100000.0 + 100 * 50000.0 + 1e6) * 5)
        << draw;
    EXPECT_DOUBLE_EQ(Mine(AgricultureIndustry), 100 + agriculture / 1e8 * F(0.2f)) << draw;
    // A tenth of each subsidy becomes national assets. As the whole treasury is spent, they grow
    // by 10,000,000 whatever the draw.
    EXPECT_DOUBLE_EQ(Mine(NationalAssets), 1e8 + other / 10 + defense / 10 + agriculture / 10)
        << draw;
    EXPECT_TRUE(t.game.random.scripted.empty()) << draw;
  }
}

// A share of a negative treasury would be a negative subsidy, lowering the industries and assets
// and raising the treasury, so all five values must stay as they were.
TEST_F(Subsidies, NegativeTreasuryGivesNoSubsidies) {
  t.game.turn.Treasury = -1e8f;
  t.Draws({3, 8, 8, 8, 8});
  ai::SubsidiseIndustries(t.game);
  EXPECT_EQ(t.game.turn.Treasury, -1e8f);
  EXPECT_EQ(Mine(OtherIndustry), 100);
  EXPECT_EQ(Mine(DefenseIndustry), 100);
  EXPECT_EQ(Mine(AgricultureIndustry), 100);
  EXPECT_EQ(Mine(NationalAssets), 1e8);
}

}  // namespace
