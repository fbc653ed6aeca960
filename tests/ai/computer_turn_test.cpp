// The computer turn as a whole, its two messages, and the loan and tax phase.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "ai/ai.hpp"
#include "ai/computer_phases.hpp"
#include "market/market.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;
using testing_support::TestGame;

// Checks a computer country's turn from the waiting message to the final prompt, and its loan and
// tax phase in detail. The loan tests set the treasury, debt and credit rating, call
// SettleLoanAndTaxes and compare the new debt, rates and rating. Whole turns run through
// PlayComputerTurn on a simulated platform, once with every draw scripted and then in a sweep over
// strategies, years and extreme finances. The phases change the turn's working values, which are
// stored in the country table only after the turn, so the tests look at both.
constexpr int kMe = 2;

class ComputerTurn : public ::testing::Test {
 protected:
  void SetUp() override { t.StartTurn(kMe); }
  double& Mine(game::CountryField field) { return t.Cell(kMe, field); }
  // The order is the one TaxField uses for 0 to 3, so these arrays can be compared with rates set
  // through SetTaxRates.
  std::array<double, 4> TaxRates() {
    return {Mine(CorporateTaxRate), Mine(IncomeTaxRate), Mine(SalesTaxRate), Mine(ImportDutyRate)};
  }
  void SetTaxRates(const std::array<double, 4>& rates) {
    for (int k = 0; k < 4; ++k) Mine(game::TaxField(k)) = rates[static_cast<size_t>(k)];
  }

  TestGame t{1, 2};
};

// Phase 1 and phase 8.

TEST_F(ComputerTurn, WaitMessageClearsItsRowAndPausesTwoSeconds) {
  console::MoveCursor(t.game.con, 13, 40);
  console::PrintText(t.game.con, "old text");
  console::MoveCursor(t.game.con, 13, 5);
  ai::ShowWaitMessage(t.game);
  EXPECT_EQ(t.Trimmed(13), "    Please Wait a Bit...");
  EXPECT_EQ(t.platform.now, platform::Millis(2000));
}

// The wait only notices the key and does not read it, so a player's early key press is still there
// for the next prompt.
TEST_F(ComputerTurn, KeyEndsTheWaitEarlyAndStaysQueued) {
  console::MoveCursor(t.game.con, 13, 5);
  t.platform.PressAt(platform::Millis(700), platform::Key{'x', 0});
  ai::ShowWaitMessage(t.game);
  EXPECT_EQ(t.platform.now, platform::Millis(700));
  EXPECT_EQ(t.platform.pendingKeys(), 1u);
}

// The two halves round in different directions, 0.5 down to 0 and 1.5 up to 2, which rules out
// ordinary rounding up.
TEST(TurnStrategy, IsTheStrategyRoundedHalfToEven) {
  TestGame t{1, 1};
  t.StartTurn(2);
  const std::array<std::array<double, 2>, 6> cases = {
      {{-1, -1}, {1, 1}, {7, 7}, {-2, -2}, {0.5, 0}, {1.5, 2}}};
  for (const auto& [strategy, expected] : cases) {
    t.Cell(2, Strategy) = strategy;
    EXPECT_EQ(ai::TurnStrategyOf(t.game), expected) << strategy;
  }
}

// A whole turn: the draws in order, the turn strategy kept for the saved
// game, the turn values left for EndCountryTurn to store.
TEST_F(ComputerTurn, WholeTurnUsesItsDrawsInOrderAndEndsAtTheEnterPrompt) {
  Mine(Strategy) = 0;
  t.game.turn.ArmyUnits = 600;
  // The final prompt replaces the waiting message in row 13, so the message can be found only in
  // the transcript.
  t.platform.keepTranscript = true;
  // Queued before the turn starts. It cuts the wait short, stays queued and then answers the final
  // prompt, which is why no key is pending at the end.
  t.platform.Enter();
  // The order must match the phases exactly, since one extra or missing draw shifts all later
  // ones. Phase 5 draws nothing, and the attack phase needs no percentage because the country
  // draws itself.
  t.Draws({1, 1, 1,        // phase 2: the loan raises three taxes
           5,              // phase 3: the World Market price threshold
           5,              // phase 4: the army spending factor
           3, 8, 8, 8, 8,  // phase 6: the Other subsidy, then the tax penalty draws
           5, 100,         // phase 7: weather, then the strategy review
           kMe});          // year 1: the target is the country itself
  const long long before = t.game.random.draws;
  // Read before the turn to show that the 600 working units do not reach the table.
  const double unitsInTable = Mine(ArmyUnits);
  console::MoveCursor(t.game.con, 13, 5);

  ai::PlayComputerTurn(t.game);

  EXPECT_EQ(t.game.random.draws - before, 13);
  EXPECT_TRUE(t.game.random.scripted.empty());
  bool waitShown = false;
  for (const std::string& screen : t.platform.transcript)
    waitShown = waitShown || screen.find("    Please Wait a Bit...") != std::string::npos;
  EXPECT_TRUE(waitShown);
  EXPECT_EQ(t.Trimmed(13), "    Please Press <Enter> to Continue.");
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
  // 600 units are more than 450 + 100: the country turned aggressive for its orders.
  EXPECT_EQ(t.game.continuity.LastTurnStrategy, 1);
  EXPECT_EQ(Mine(Strategy), 0);
  // The working values are not yet written back.
  EXPECT_EQ(Mine(Treasury), 100000000);
  EXPECT_EQ(Mine(ArmyUnits), unitsInTable);
}

// Phase 2: loan and tax rates. Population 1,750,000: the treasury needs
// 1,750,000,000 to have no shortfall, and a surplus above 437,500,000 is large.

TEST_F(ComputerTurn, ShortfallIsBorrowedAndThreeTaxesRise) {
  t.game.turn.Treasury = 1e9f;
  Mine(Loan) = 1e8;
  Mine(LoanInterestRate) = 20;
  t.Draws({1, 2, 3});
  ai::SettleLoanAndTaxes(t.game);
  EXPECT_EQ(t.game.turn.Treasury, 1.75e9f);
  EXPECT_EQ(Mine(Loan), 1.2e8 + 7.5e8);
  // Corporate tax stays at 40; the three draws raise the other three.
  EXPECT_EQ(TaxRates(), (std::array<double, 4>{40, 32, 13, 19}));
  EXPECT_EQ(Mine(CreditRating), 100);
  EXPECT_TRUE(t.game.random.scripted.empty());
}

// At or above the limit nothing can be borrowed, so the treasury keeps its shortfall and the taxes
// go to a fixed rate without a draw. Interest is still added. The country stays in the game
// because its treasury and limit together cover the debt.
TEST_F(ComputerTurn, ShortfallAtTheCreditLimitSetsAllTaxesTo41) {
  struct Case {
    double loan, interestRate, ratingAfter;
  };
  // Rating 10: the limit is 1,024 x 100,000 + 1,000 = 102,401,000. A debt
  // above it costs a point of rating; one equal to it does not.
  for (const Case c : {Case{.loan = 1e8, .interestRate = 20, .ratingAfter = 9},
                       Case{.loan = 102401000, .interestRate = 0, .ratingAfter = 10}}) {
    TestGame g{1, 2};
    g.StartTurn(kMe);
    g.game.turn.Treasury = 1e9f;
    g.Cell(kMe, CreditRating) = 10;
    g.Cell(kMe, Loan) = c.loan;
    g.Cell(kMe, LoanInterestRate) = c.interestRate;
    const long long before = g.game.random.draws;
    ai::SettleLoanAndTaxes(g.game);
    EXPECT_EQ(g.game.random.draws, before) << c.loan;
    EXPECT_EQ(g.game.turn.Treasury, 1e9f) << c.loan;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g.Cell(kMe, game::TaxField(k)), 41) << c.loan;
    EXPECT_EQ(g.Cell(kMe, Loan), c.loan + c.loan * c.interestRate / 100) << c.loan;
    EXPECT_EQ(g.Cell(kMe, CreditRating), c.ratingAfter) << c.loan;
    EXPECT_EQ(g.Cell(kMe, Eliminated), game::kInTheGame) << c.loan;
  }
}

// 10,000,000 + 102,401,000 = 112,401,000 is less than the debt, so the country surrenders.
// 17,599,000 brings the sum to exactly 120,000,000, and equality is enough to stay in the game.
TEST_F(ComputerTurn, SurrendersWhenTreasuryAndLimitFallShortOfTheDebt) {
  struct Case {
    float treasury;
    double eliminated;
  };
  // Debt 120,000,000 against the limit 102,401,000.
  for (const Case c : {Case{.treasury = 1e7f, .eliminated = game::kSurrendering},
                       Case{.treasury = 17599000.0f, .eliminated = game::kInTheGame}}) {
    TestGame g{1, 2};
    g.StartTurn(kMe);
    g.game.turn.Treasury = c.treasury;
    g.Cell(kMe, CreditRating) = 10;
    g.Cell(kMe, Loan) = 1e8;
    g.Cell(kMe, LoanInterestRate) = 20;
    ai::SettleLoanAndTaxes(g.game);
    EXPECT_EQ(g.Cell(kMe, Eliminated), c.eliminated) << c.treasury;
    EXPECT_EQ(g.Cell(kMe, Loan), 1.2e8);
  }
}

// Only the surplus is used for the loan. After the debt of 1,200,000,000 is paid, 50,000,000 of it
// goes back to the treasury: 1,750,000,000 + 50,000,000. Clearing the debt earns a point of
// rating.
TEST_F(ComputerTurn, LargeSurplusRepaysTheLoanAndReturnsTheExcess) {
  t.game.turn.Treasury = 3e9f;  // surplus 1,250,000,000
  Mine(Loan) = 1e9;
  Mine(LoanInterestRate) = 20;  // debt 1,200,000,000
  ai::SettleLoanAndTaxes(t.game);
  EXPECT_EQ(t.game.turn.Treasury, 1.8e9f);
  EXPECT_EQ(Mine(Loan), 0);
  EXPECT_EQ(Mine(CreditRating), 101);
  EXPECT_EQ(TaxRates(), (std::array<double, 4>{37, 27, 10, 14}));
}

// The whole surplus of 1,250,000,000 goes into the debt and leaves 950,000,000. The treasury is
// not drawn below what the country needs, and a loan only partly repaid earns no rating.
TEST_F(ComputerTurn, LargeSurplusBelowTheDebtLeavesTheRestOfTheLoan) {
  t.game.turn.Treasury = 3e9f;
  Mine(Loan) = 2e9;
  Mine(LoanInterestRate) = 10;  // debt 2,200,000,000
  ai::SettleLoanAndTaxes(t.game);
  EXPECT_EQ(t.game.turn.Treasury, 1.75e9f);
  EXPECT_EQ(Mine(Loan), 9.5e8);
  EXPECT_EQ(Mine(CreditRating), 100);
}

TEST_F(ComputerTurn, LargeSurplusWithoutLoanKeepsTheTreasuryAndGainsRating) {
  t.game.turn.Treasury = 3e9f;
  ai::SettleLoanAndTaxes(t.game);
  EXPECT_EQ(t.game.turn.Treasury, 3e9f);
  EXPECT_EQ(Mine(Loan), 0);
  EXPECT_EQ(Mine(CreditRating), 101);
  EXPECT_EQ(TaxRates(), (std::array<double, 4>{37, 27, 10, 14}));
}

// Corporate and income tax fall by 3, sales tax and import duty by 1. The income limit is tested
// before the cut, not after: 28 drops to 25, while 27 stays. In the third case sales tax falls
// below 10 and is put back there, and only this also lifts the import duty from below 0.
TEST_F(ComputerTurn, SurplusLowersTaxesDownToTheirFloors) {
  struct Case {
    std::array<double, 4> before;
    std::array<double, 4> after;
  };
  const Case cases[] = {
      {{40, 30, 20, 0},
       {37, 27, 19, -1}},  // import duty below 0 stays while sales tax is 10 or more
      {{40, 30, 10, 0}, {37, 27, 10, 0}},  // sales tax floor, and only then the import duty floor
      {{27, 28, 9, -5}, {27, 25, 10, 0}},
      {{30, 27, 12, 5}, {27, 27, 11, 4}},
  };
  for (const Case& c : cases) {
    TestGame g{1, 2};
    g.StartTurn(kMe);
    g.game.turn.Treasury = 3e9f;
    for (int k = 0; k < 4; ++k) g.Cell(kMe, game::TaxField(k)) = c.before[static_cast<size_t>(k)];
    ai::SettleLoanAndTaxes(g.game);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(g.Cell(kMe, game::TaxField(k)), c.after[static_cast<size_t>(k)])
          << "tax " << k << " from " << c.before[static_cast<size_t>(k)];
  }
}

// A surplus that is not large repays nothing, so the loan just grows by its interest. Rates above
// 40 are set to 41, which means 41 itself is kept and 40 is not touched.
TEST_F(ComputerTurn, ModestSurplusOnlyCapsRatesAbove40AndAddsInterest) {
  t.game.turn.Treasury = 2e9f;  // surplus 250,000,000: not large
  SetTaxRates({45, 41, 40, 60});
  Mine(Loan) = 1e8;
  Mine(LoanInterestRate) = 20;
  ai::SettleLoanAndTaxes(t.game);
  EXPECT_EQ(TaxRates(), (std::array<double, 4>{41, 41, 40, 41}));
  EXPECT_EQ(Mine(Loan), 1.2e8);
  EXPECT_EQ(t.game.turn.Treasury, 2e9f);
}

// Two to the power 1024 no longer fits in a double, so the limit has to be held finite for high
// ratings. It must also not fall as the rating rises, which the last comparison checks.
TEST(CreditLimit, IsTwoToTheRatingTimes100000Plus1000AndStaysFinite) {
  EXPECT_EQ(market::CreditLimit(10), 102401000);
  EXPECT_EQ(market::CreditLimit(100), std::pow(2.0, 100) * 100000 + 1000);
  EXPECT_EQ(market::CreditLimit(0), 101000);
  EXPECT_TRUE(std::isfinite(market::CreditLimit(1024)));
  EXPECT_TRUE(std::isfinite(market::CreditLimit(1e9)));
  EXPECT_GE(market::CreditLimit(1e9), market::CreditLimit(1000));
}

// A limit beyond the range of a double must not spoil the amount borrowed. The loan covers just
// the shortfall, 1,750,000,000 - 100,000,000 = 1,650,000,000, on top of the old debt with its
// interest.
TEST_F(ComputerTurn, VeryHighRatingStillBorrowsAFiniteAmount) {
  Mine(CreditRating) = 5000;
  Mine(Loan) = 1e8;
  Mine(LoanInterestRate) = 20;
  t.Draws({1, 1, 1});
  ai::SettleLoanAndTaxes(t.game);
  EXPECT_EQ(t.game.turn.Treasury, 1.75e9f);
  EXPECT_EQ(Mine(Loan), 1.2e8 + 1.65e9);
  EXPECT_EQ(Mine(CreditRating), 5000);
  EXPECT_EQ(Mine(Eliminated), game::kInTheGame);
}

// Whole turns in hard corners never put NaN or infinity into the table, and
// never send more units than are free.
TEST(ComputerTurnSweep, EveryStrategyAndStateStaysFinite) {
  struct Corner {
    const char* name;
    float treasury, population, soldiers, units;
    double creditRating;
  };
  const Corner corners[] = {
      {.name = "normal",
       .treasury = 1e8f,
       .population = 1.75e6f,
       .soldiers = 51000,
       .units = 505,
       .creditRating = 100},
      {.name = "army minimum near the treasury",
       .treasury = 2.2e9f,
       .population = 1e6f,
       .soldiers = 500000,
       .units = 2000,
       .creditRating = 100},
      {.name = "broke at the credit limit",
       .treasury = -5e8f,
       .population = 1.75e6f,
       .soldiers = 51000,
       .units = 505,
       .creditRating = 0},
      {.name = "huge credit rating",
       .treasury = 1e8f,
       .population = 1.75e6f,
       .soldiers = 51000,
       .units = 505,
       .creditRating = 5000},
  };
  for (const Corner& corner : corners) {
    for (int strategy = -2; strategy <= 7; ++strategy) {
      for (int year : {1, 2}) {
        // The third argument is different for every strategy and year: 8 to 17 in year 1 and 18 to
        // 27 in year 2.
        TestGame g{1, 2, static_cast<uint32_t>(strategy + 10 * year)};
        g.game.state.Year = static_cast<int16_t>(year);
        g.Cell(kMe, Strategy) = strategy;
        g.Cell(kMe, CreditRating) = corner.creditRating;
        // A rating of 0 gives a limit of 101,000, so a debt of 5,000,000,000 with a negative
        // treasury leads to surrender and takes the later phases through a surrendering country's
        // turn.
        g.Cell(kMe, Loan) = corner.creditRating == 0 ? 5e9 : 0;
        g.StartTurn(kMe);
        // The working values are set after StartTurn, so that the corner's figures are the ones
        // the turn uses.
        g.game.turn.Treasury = corner.treasury;
        g.game.turn.Population = corner.population;
        g.game.turn.Soldiers = corner.soldiers;
        g.game.turn.ArmyUnits = corner.units;
        // Free units are kept apart from the army size and have to match it, or the attack orders
        // would work with a different army.
        g.game.ArmyThisYear[kMe][1] = corner.units;
        // The turn ends at a prompt that waits for this key.
        g.platform.Enter();
        ai::PlayComputerTurn(g.game);
        const std::string where = std::string(corner.name) + ", strategy " +
                                  std::to_string(strategy) + ", year " + std::to_string(year);
        // Both ends are included, so the column numbered kFieldCount is checked too.
        for (int col = 0; col <= game::kFieldCount; ++col)
          EXPECT_TRUE(std::isfinite(g.game.table.cells[kMe][static_cast<size_t>(col)]))
              << where << ", column " << col;
        const game::TurnValues& v = g.game.turn;
        for (const float value : {v.Population, v.Treasury, v.Soldiers, v.ArmyEfficiency,
                                  v.ArmyUnits, v.ServicesQuality, v.FoodRatio})
          EXPECT_TRUE(std::isfinite(value)) << where;
        EXPECT_GE(v.ArmyUnits, 0) << where;
        // A negative number here would mean that the orders sent more units than were free.
        EXPECT_GE(g.game.ArmyThisYear[kMe][1], 0) << where;
        for (int target = 0; target <= 3; ++target)
          EXPECT_GE(g.game.AttackMatrix[kMe][static_cast<size_t>(target)], 0) << where;
      }
    }
  }
}

}  // namespace
