/*
 * Runs the loan screen for a prepared country and checks what it leaves on the screen, in the
 * country table and in the turn's treasury. A test stores the debtor's figures, queues the keys,
 * lets the screen run until it returns and then reads the results. Most expected sums rest on one
 * formula, credit limit = 2 ^ rating x 100,000 + 1,000, and on interest being added to the loan
 * before that limit is applied. A table of repayment cases reuses the fixture with scripted random
 * draws, which decide whether an army is sent.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "market/market.hpp"
#include "support/case_names.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;

// The defaults describe a country with a rating of 100 and no debt, so a test names just the
// figures that matter to it. Designated initialisers must follow the declaration order, so
// reordering the fields breaks the calls.
struct Debtor {
  double rating = 100;
  double loan = 0;
  double rate = 20;
  float treasury = 100000000;
  double limitYears = 0;
  double strategy = 0;
};

class LoansTest : public ::testing::Test {
 protected:
  // The treasury goes into the turn values and not into the table, because that is where the tests
  // read it back. This has to come before Run, which plays the whole screen in one call.
  void SetUpDebtor(const Debtor& d) {
    t.Cell(1, CreditRating) = d.rating;
    t.Cell(1, Loan) = d.loan;
    t.Cell(1, LoanInterestRate) = d.rate;
    t.Cell(1, LoanLimitYears) = d.limitYears;
    t.Cell(1, Strategy) = d.strategy;
    t.game.turn.Treasury = d.treasury;
  }
  // The keys are queued first because the screen runs to its end within the call. The check for
  // left-over keys keeps the script exact: a prompt that is skipped, or an entry accepted where a
  // repeat was expected, leaves keys behind and fails the test.
  void Run(const std::string& keys) {
    t.platform.Type(keys);
    market::WorldMarketLoans(t.game);
    EXPECT_EQ(t.platform.pendingKeys(), 0u);
  }
  // Looks for the text that a printed infinity or NaN would leave. The search is by substring, so
  // an ordinary word containing "inf" would fail it too.
  bool ScreenIsFinite() {
    for (int row = 1; row <= 25; ++row) {
      const std::string text = t.Row(row);
      for (const char* bad : {"inf", "INF", "nan", "NAN"})
        if (text.find(bad) != std::string::npos) return false;
    }
    return true;
  }
  // Row 0 of the matrix is the World Market as attacker, column 1 the debtor as target.
  double Attack() { return t.game.AttackMatrix[0][1]; }

  testing_support::TestGame t{2, 0};
};

TEST_F(LoansTest, CancelledCreditWithoutLoanOffersALoanAndRaisesTheRating) {
  // Rating 0 gives a limit of 2 ^ 0 x 100,000 + 1,000 = 101,000, so a loan is offered although the
  // credit is cancelled. Declining it still lifts the rating to 0 x 1.02 + 0.5 = 0.5.
  SetUpDebtor({.rating = 0, .loan = 0, .rate = 20});
  Run("n\r");
  EXPECT_EQ(t.Trimmed(2), "     World Market Loans    (Alpha)");
  EXPECT_EQ(t.Trimmed(4), "Your Credit Rating  :     0.0");
  EXPECT_EQ(t.Trimmed(5), "Your Treasury  :  $   100,000,000");
  EXPECT_EQ(t.Row(7).substr(32, 20), "CREDIT CANCELLED !!!");
  EXPECT_EQ(t.Trimmed(9), "Amount of Loan Available  : $       101,000");
  EXPECT_EQ(t.Trimmed(12), "Would you like to take out a loan  (<Y> or <N>) ?No");
  EXPECT_DOUBLE_EQ(t.Cell(1, LoanInterestRate), 0);
  EXPECT_DOUBLE_EQ(t.Cell(1, CreditRating), 0.5);
  EXPECT_DOUBLE_EQ(t.Cell(1, LoanLimitYears), 0);
  EXPECT_DOUBLE_EQ(t.Cell(1, Loan), 0);
}

TEST_F(LoansTest, InterestIsAddedAndEnterLeavesTheChoice) {
  // LoanLimitYears starts at 3 so that its reset to 0 shows: at rating 100 a debt of 110,000 is
  // far below the limit.
  SetUpDebtor({.rating = 100, .loan = 100000, .rate = 10, .limitYears = 3});
  Run("\r");
  EXPECT_EQ(t.Row(4).substr(32),
            std::string("Current Interest Rate  :  10.0 %") + std::string(16, ' '));
  EXPECT_EQ(t.Trimmed(6), "Current Loan  : $       100,000");
  EXPECT_EQ(t.Trimmed(7), "Interest      : $        10,000");
  EXPECT_EQ(t.Trimmed(8), "TOTAL Amount   :   $       110,000");
  EXPECT_EQ(t.Row(9).substr(0, 39), "Additional Amount of Loan Available  : ");
  EXPECT_EQ(t.Trimmed(12), "Choose  :   <1> Take More loan, or <2> Pay Back, or <Enter>  :  0");
  // Columns 54 and 59 are the E and the closing bracket of <Enter>; the key's name has a colour of
  // its own.
  EXPECT_EQ(t.CellAt(12, 54).fg, 30);
  EXPECT_EQ(t.CellAt(12, 59).fg, 15);
  EXPECT_DOUBLE_EQ(t.Cell(1, Loan), 110000);
  EXPECT_DOUBLE_EQ(t.Cell(1, LoanLimitYears), 0);
  EXPECT_DOUBLE_EQ(t.Cell(1, CreditRating), 100);
}

TEST_F(LoansTest, ChoiceAboveTwoIsAskedAgain) {
  SetUpDebtor({.rating = 100, .loan = 100000, .rate = 10});
  // 9 and 3 are refused, 1 opens the loan entry, and 5,000 is added to the 110,000 owed after
  // interest.
  Run("9\r3\r1\r5000\r");
  EXPECT_DOUBLE_EQ(t.Cell(1, Loan), 115000);
  EXPECT_EQ(t.game.turn.Treasury, 100005000.0f);
  EXPECT_DOUBLE_EQ(t.Cell(1, CreditRating), 100);
}

TEST_F(LoansTest, BorrowingAboveTheAvailableAmountIsAskedAgain) {
  SetUpDebtor({.rating = 0, .loan = 0});
  Run("y\r200000\r50000\r");
  EXPECT_EQ(t.Trimmed(10), "How Much to Take (Max. =$       101,000  ):$         50,000");
  EXPECT_DOUBLE_EQ(t.Cell(1, Loan), 50000);
  EXPECT_EQ(t.game.turn.Treasury, 100050000.0f);
  EXPECT_DOUBLE_EQ(t.Cell(1, CreditRating), 0.5);
}

// 123,456,789 rounds up to 123,456,792 in single precision, above what may
// still be borrowed: Enter, Enter must still take it, lending no more than that.
TEST_F(LoansTest, OfferedMaximumIsTakenWhenItRoundsUp) {
  // The limit is 204,801,000; less the 81,344,211 owed, that leaves 123,456,789. Rate 0 keeps
  // interest from shifting the sum. The loan must end exactly on the limit, while the treasury is
  // compared after rounding to float.
  SetUpDebtor({.rating = 11, .loan = 81344211, .rate = 0});
  Run("1\r\r\r");
  EXPECT_EQ(t.Trimmed(10).substr(0, 43), "How Much to Take (Max. =$   123,456,789  ):");
  EXPECT_DOUBLE_EQ(t.Cell(1, Loan), std::pow(2.0, 11) * 100000 + 1000);
  EXPECT_EQ(t.game.turn.Treasury, static_cast<float>(100000000.0 + 123456789.0));
}

TEST_F(LoansTest, OfferedMaximumAtTheStartingRatingIsTaken) {
  SetUpDebtor({.rating = 100, .loan = 0});
  Run("y\r\r\r");
  const double limit = std::pow(2.0, 100) * 100000 + 1000;
  const double loan = t.Cell(1, Loan);
  // Rounding may make the loan fall short of the limit by up to one part in ten million, but may
  // not carry it past.
  EXPECT_LE(loan, limit);
  EXPECT_GT(loan, limit * (1 - 1e-7));
  EXPECT_EQ(t.game.turn.Treasury, static_cast<float>(100000000.0 + loan));
  // The factor is widened from float, because 1.02f differs from the double 1.02 by more than
  // EXPECT_DOUBLE_EQ tolerates.
  EXPECT_DOUBLE_EQ(t.Cell(1, CreditRating), 100 * static_cast<double>(1.02f) + 0.5);
  EXPECT_TRUE(ScreenIsFinite());
}

// 2 ^ 5000 has no double value; the limit stays finite, and the loan the
// single-precision treasury cannot hold is not lent.
TEST_F(LoansTest, HugeRatingKeepsEverythingFinite) {
  SetUpDebtor({.rating = 5000, .loan = 0});
  Run("y\r\r\r");
  EXPECT_TRUE(ScreenIsFinite());
  EXPECT_EQ(t.game.turn.Treasury, FLT_MAX);
  // Neighbouring doubles of this size lie about 3.8E+22 apart, so taking off the 100,000,000
  // already in the treasury leaves FLT_MAX unchanged.
  EXPECT_DOUBLE_EQ(t.Cell(1, Loan), static_cast<double>(FLT_MAX) - 100000000.0);
  EXPECT_DOUBLE_EQ(t.Cell(1, CreditRating), 5000 * static_cast<double>(1.02f) + 0.5);
}

TEST_F(LoansTest, RepaymentAboveTheLoanOrTheTreasuryIsAskedAgain) {
  // The debt is 55,000 and the treasury 20,000: 60,000 exceeds both, 30,000 exceeds the treasury,
  // and 10,000 is taken. It earns no rating, as a third of the remaining 45,000 plus the 5,000
  // interest is 20,000.
  SetUpDebtor({.rating = 100, .loan = 50000, .rate = 10, .treasury = 20000});
  Run("2\r60000\r30000\r10000\r");
  EXPECT_DOUBLE_EQ(t.Cell(1, Loan), 45000);
  EXPECT_EQ(t.game.turn.Treasury, 10000.0f);
  EXPECT_DOUBLE_EQ(t.Cell(1, CreditRating), 100);
}

TEST_F(LoansTest, RemainingLoanBelowTenThousandIsForgiven) {
  SetUpDebtor({.rating = 100, .loan = 50000, .rate = 10});
  Run("2\r50000\r");
  // Paying 50,000 of 55,000 leaves 5,000, which is written off. One share is 0.0001 and counts
  // three times here, so the rating becomes 100.0003.
  const double b = 50000 / 500000000.0;
  EXPECT_DOUBLE_EQ(t.Cell(1, Loan), 0);
  EXPECT_DOUBLE_EQ(t.Cell(1, CreditRating), 100 + b + b + b);
}

TEST_F(LoansTest, LowRatingWarningAndRecommendedRepayment) {
  // The limit at rating 5 is 3,201,000 and the debt 4,400,000, hence 1,199,000 to repay. Two
  // Enters accept it and bring the loan down to the limit, yet LoanLimitYears still rises to 1.
  SetUpDebtor({.rating = 5, .loan = 4000000, .rate = 10});
  Run("\r\r");
  EXPECT_EQ(t.Trimmed(9), "Additional Amount of Loan Available  :   NONE.");
  EXPECT_EQ(t.Trimmed(10), "Recommended Amount to Repay  : $     1,199,000");
  EXPECT_EQ(t.Trimmed(11), "How Much to Pay Back ? $     1,199,000");
  EXPECT_EQ(t.Trimmed(12), std::string(16, ' ') +
                               "Your Credit Rating is Very Low! The World Market is Not Happy!");
  EXPECT_DOUBLE_EQ(t.Cell(1, Loan), 4400000 - 1199000);
  EXPECT_DOUBLE_EQ(t.Cell(1, LoanLimitYears), 1);
}

TEST_F(LoansTest, CancelledCreditOfARichDebtorWarnsOfDrasticAction) {
  SetUpDebtor({.rating = 0, .loan = 300000, .rate = 10, .treasury = 800000000});
  t.Draws({3});
  Run("0\r");
  EXPECT_EQ(t.Row(7).substr(32, 20), "CREDIT CANCELLED !!!");
  EXPECT_EQ(t.Trimmed(12), "The World Market will take Drastic Action unless you Repay !");
  // The rate drops to 0 after this year's interest has been charged at 10 %, so the debt is
  // 330,000 all the same.
  EXPECT_DOUBLE_EQ(t.Cell(1, LoanInterestRate), 0);
  EXPECT_DOUBLE_EQ(t.Cell(1, Loan), 330000);
  EXPECT_DOUBLE_EQ(Attack(), 0);
}

// Repayments of a loan above the credit limit: the new rating, the loan and
// the World Market's order against the debtor.
struct RepaymentCase {
  const char* name;
  Debtor debtor;
  const char* keys;
  // Random results in the order the screen asks for them; empty where the case expects no draw.
  std::vector<int> draws = {};
  // Expected results start here. A loan more than half above the limit starts the sum from seven
  // tenths of the rating, so 10 becomes 7. With 170,000,000 still owed and nothing kept in the
  // treasury, 7 - 2 - 0 - 1.66 x 3 gives about 0.02.
  double rating;
  // Debt plus interest less the payment: 330,000 - 110,000 = 220,000. That payment passes a third
  // of the rest plus the interest, 103,333, but not half plus the interest, 140,000, so it earns
  // one share.
  double loan;
  float treasury;
  double limitYears;
  double strategy = 0;
  double attack = 0;
  // 0 when 100,000 of the 330,000 owed is paid, 1 when the first draw already keeps the army at
  // home, 3 when an order is given.
  long long drawsMade = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; a failure then shows the name instead of raw bytes.
void PrintTo(const RepaymentCase& c, std::ostream* os) {
  *os << c.name;
}

// LoansTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class RepaymentTest : public LoansTest, public ::testing::WithParamInterface<RepaymentCase> {};

TEST_P(RepaymentTest, RatingLoanAndWorldMarketOrder) {
  const RepaymentCase& c = GetParam();
  SetUpDebtor(c.debtor);
  for (int draw : c.draws) t.Draws({draw});
  // Read after queueing and before Run, so that the difference covers the draws of this screen
  // alone.
  const long long before = t.game.random.draws;
  Run(c.keys);
  EXPECT_DOUBLE_EQ(t.Cell(1, CreditRating), c.rating);
  EXPECT_DOUBLE_EQ(t.Cell(1, Loan), c.loan);
  EXPECT_EQ(t.game.turn.Treasury, c.treasury);
  EXPECT_DOUBLE_EQ(t.Cell(1, LoanLimitYears), c.limitYears);
  EXPECT_DOUBLE_EQ(t.Cell(1, Strategy), c.strategy);
  EXPECT_DOUBLE_EQ(Attack(), c.attack);
  EXPECT_EQ(t.game.random.draws - before, c.drawsMade);
}

// Rating 1: limit 201,000; loan 300,000 at 10 % grows to 330,000, so 129,000
// is required. Rating 20: limit 104,857,601,000. Rating 10: limit 102,401,000,
// which a loan of 110,000,000 exceeds by less than half. Rating 5: limit
// 3,201,000 against 3,630,000 owed, with 330,000 of interest. At rating 100
// nothing is required, and a repayment earns a share of the rating for each
// of a third and a half of the remaining loan (plus the interest) it exceeds.
const double kLimit20 = 104857601000.0;
// One and a half times this is 153,601,500, a mark that 200,000,000 passes and 110,000,000 does
// not.
const double kLimit10 = 102401000.0;

INSTANTIATE_TEST_SUITE_P(
    Loans, RepaymentTest,
    ::testing::Values(
        RepaymentCase{.name = "RequiredAmountCostsNothing",
                      .debtor = {.rating = 1, .loan = 300000, .rate = 10},
                      .keys = "\r\r",
                      .rating = 1 + 129000 / 500000000.0,
                      .loan = 201000,
                      .treasury = static_cast<float>(1e8 - 129000),
                      .limitYears = 1},
        RepaymentCase{.name = "NothingPaidOnALargeLoan",
                      .debtor = {.rating = 20, .loan = 200e9, .rate = 10},
                      .keys = "0\r",
                      .rating = 14.0 - 2 - 1.0 * 1 - 220e9 / kLimit20 * 3,
                      .loan = 220e9,
                      .treasury = 1e8f,
                      .limitYears = 1},
        RepaymentCase{.name = "EmptiedTreasuryCountsNoKeptShare",
                      .debtor = {.rating = 10, .loan = 200e6, .rate = 0, .treasury = 30e6f},
                      .keys = "30000000\r",
                      .rating = 7.0 - 2 - 0 - 170e6 / kLimit10 * 3,
                      .loan = 170e6,
                      .treasury = 0.0f,
                      .limitYears = 1},
        RepaymentCase{.name = "NothingPaidAboveTheLimit",
                      .debtor = {.rating = 10, .loan = 100e6, .rate = 10},
                      .keys = "0\r",
                      .rating = 10.0 - 1 - 1 - 2 - 2,
                      .loan = 110e6,
                      .treasury = 1e8f,
                      .limitYears = 1},
        RepaymentCase{.name = "PaymentAboveTheInterestCostsOne",
                      .debtor = {.rating = 5, .loan = 3.3e6, .rate = 10},
                      .keys = "400000\r",
                      .rating = 5.0 - 1 - 2,
                      .loan = 3230000,
                      .treasury = static_cast<float>(1e8 - 400000),
                      .limitYears = 1},
        RepaymentCase{.name = "ThirdOfTheRestPlusInterestEarnsOneShare",
                      .debtor = {.loan = 300000, .rate = 10},
                      .keys = "2\r110000\r",
                      .rating = 100 + 110000 / 500000000.0,
                      .loan = 220000,
                      .treasury = static_cast<float>(1e8 - 110000),
                      .limitYears = 0},
        RepaymentCase{.name = "HalfOfTheRestPlusInterestEarnsTwoShares",
                      .debtor = {.loan = 300000, .rate = 10},
                      .keys = "2\r150000\r",
                      .rating = 100 + 2 * (150000 / 500000000.0),
                      .loan = 180000,
                      .treasury = static_cast<float>(1e8 - 150000),
                      .limitYears = 0},
        RepaymentCase{.name = "AFifthOfTheLoanAvoidsAction",
                      .debtor = {.rating = 1, .loan = 300000, .rate = 10, .treasury = 1e9f},
                      .keys = "100000\r",
                      .rating = 0,
                      .loan = 230000,
                      .treasury = static_cast<float>(1e9 - 100000),
                      .limitYears = 1},
        RepaymentCase{.name = "TreasuryBelowTheDrawSendsNoArmy",
                      .debtor = {.rating = 1, .loan = 300000, .rate = 10, .treasury = 1e9f},
                      .keys = "0\r",
                      .draws = {3},
                      .rating = 0,
                      .loan = 330000,
                      .treasury = 1e9f,
                      .limitYears = 1,
                      .drawsMade = 1},
        RepaymentCase{
            .name = "FewLimitYearsSendTheSmallForce",
            .debtor = {.rating = 1, .loan = 300000, .rate = 10, .treasury = 1e9f, .strategy = 2},
            .keys = "0\r",
            .draws = {1, 1, 4},
            .rating = 0,
            .loan = 330000,
            .treasury = 1e9f,
            .limitYears = 1,
            .strategy = 2,
            .attack = 254,
            .drawsMade = 3},
        RepaymentCase{.name = "ManyLimitYearsSendTheLargeForce",
                      .debtor = {.rating = 1,
                                 .loan = 300000,
                                 .rate = 10,
                                 .treasury = 1e9f,
                                 .limitYears = 3,
                                 .strategy = 1},
                      .keys = "0\r",
                      .draws = {2, 2, 7},
                      .rating = 0,
                      .loan = 330000,
                      .treasury = 1e9f,
                      .limitYears = 0,
                      .strategy = 2,
                      .attack = 127,
                      .drawsMade = 3}),
    testing_support::ByName{});

}  // namespace
