/*
 * Drives the tax screen with typed keys and checks both what it draws and which rates it stores
 * for country 1. A choice of 1 to 4 opens a question for the new rate, an accepted rate returns to
 * the choice, and 0 or Enter alone leaves. Tests of stored rates therefore end their keys with a
 * leaving choice, while tests of the layout let the keys run out and read the screen where it
 * stopped.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "economy/economy.hpp"
#include "support/case_names.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;

// The screen opens with the prompt the annual report left it at.
constexpr const char* kLeaveReport = "\r";

// Two rates of the list: the second starts the print zone at column 43.
std::string RateRow(const std::string& first, const std::string& second) {
  // The first text may be at most 42 characters long; a longer one would wrap the unsigned
  // subtraction round to a huge count.
  return first + std::string(42 - first.size(), ' ') + second;
}

// These are the rates a new test game starts with: 40, 30, 10 and 15.
const std::string kFirstRow = RateRow(" 1 Corporate Tax       40 %", " 2 Income Tax          30 %");
const std::string kSecondRow =
    RateRow(" 3 Sales Tax           10 %", " 4 Import Duty         15 %");
// The choice line while the one-digit field waits.
const std::string kChoiceLine = "Input the Proper Number to Change, or <Enter>  :  _";

class TaxScreen : public ::testing::Test {
 protected:
  // Requires every key to be used up, so a screen that leaves too early fails even if the rates
  // happen to match.
  void Play(const std::string& keys) {
    t.platform.Type(kLeaveReport + keys);
    economy::TaxRates(t.game);
    EXPECT_EQ(t.platform.pendingKeys(), 0u);
  }
  // Stops where the screen waits for a key after the given ones.
  void PlayUntilWaiting(const std::string& keys) {
    t.platform.Type(kLeaveReport + keys);
    EXPECT_THROW(economy::TaxRates(t.game), platform::InputClosed);
  }
  // The order is that of the numbers on the screen, so entry 0 belongs to choice 1.
  std::array<double, 4> Rates() {
    return {t.Cell(1, CorporateTaxRate), t.Cell(1, IncomeTaxRate), t.Cell(1, SalesTaxRate),
            t.Cell(1, ImportDutyRate)};
  }

  testing_support::TestGame t{2, 0};
};

TEST_F(TaxScreen, ShowsTheHeadingTheStandingAndTheRates) {
  // The figures are picked to show rounding to whole numbers: 99.5 appears as 100, 1234.4 as 1234
  // and, below, 7812.5 as 7,813, so a half goes up even from an even number. The third industry
  // keeps its starting value.
  t.Cell(1, DefenseIndustry) = 99.5;
  t.Cell(1, AgricultureIndustry) = 1234.4;
  t.game.turn.GnpPerCapita = 7812.5f;
  PlayUntilWaiting("");
  // The heading fills 27 columns, so 51 stars starting in column 28 end in column 78 and leave two
  // blanks.
  EXPECT_EQ(t.Row(1), "*** Tax Rates:  (Alpha)    " + std::string(51, '*') + "  ");
  EXPECT_EQ(t.CellAt(1, 1).fg, 12);
  EXPECT_EQ(t.CellAt(1, 28).fg, 12);
  EXPECT_EQ(t.Row(2), std::string(80, '='));
  EXPECT_EQ(t.CellAt(2, 1).fg, 15);
  EXPECT_EQ(t.Trimmed(4), kFirstRow);
  EXPECT_EQ(t.Trimmed(5), kSecondRow);
  EXPECT_EQ(t.Trimmed(6), kChoiceLine);
  // Column 40 lies inside the word Enter and column 45 is its closing bracket, which has a
  // different colour.
  EXPECT_EQ(t.CellAt(6, 40).fg, 30);
  EXPECT_EQ(t.CellAt(6, 45).fg, 15);
  EXPECT_EQ(t.Row(9), std::string(80, '-'));
  EXPECT_EQ(t.Row(10).substr(0, 30), "   Treasury :$   100,000,000  ");
  EXPECT_EQ(t.Trimmed(10).substr(43), "GNP/c : $ 7,813");
  EXPECT_EQ(t.Trimmed(13), "------Industry Conditions : " + std::string(35, '-'));
  const std::string block = "\xDB ";
  // Each industry takes 23 columns with its block, so three of them fill 69 and 11 blanks complete
  // the row.
  EXPECT_EQ(t.Row(14), "Defense      :  100  " + block + "Agriculture  : 1234  " + block +
                           "Other        :  100  " + block + std::string(11, ' '));
  // The cursor waits on the underscore that ends the 51-character choice line.
  EXPECT_EQ(t.game.con.screen.CursorRow(), 6);
  EXPECT_EQ(t.game.con.screen.CursorColumn(), 51);
}

TEST_F(TaxScreen, ChoiceZeroOrEnterAloneLeavesWithTheRatesKept) {
  for (const char* keys : {"0\r", "\r"}) {
    SCOPED_TRACE(keys);
    Play(keys);
    EXPECT_EQ(Rates(), (std::array<double, 4>{40, 30, 10, 15}));
  }
}

struct RateCase {
  const char* name;
  const char* keys;
  std::array<double, 4> rates;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const RateCase& c, std::ostream* os) {
  *os << c.name;
}

class TaxRateEntry : public TaxScreen, public ::testing::WithParamInterface<RateCase> {};

// Compares all four rates, so a change that lands on the wrong tax fails as well.
TEST_P(TaxRateEntry, StoresTheAcceptedRate) {
  Play(GetParam().keys);
  EXPECT_EQ(Rates(), GetParam().rates);
}

// Keys alternate between a choice and a rate. In the second case 4 picks the import duty, 61 and
// 99 are refused, 7 is stored and the last Enter leaves. An empty entry means 0 in both fields: as
// a rate it is stored, as a choice it leaves.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaxRateEntry,
    ::testing::Values(
        RateCase{.name = "the highest rate", .keys = "2\r60\r0\r", .rates = {40, 60, 10, 15}},
        RateCase{
            .name = "refused until allowed", .keys = "4\r61\r99\r7\r\r", .rates = {40, 30, 10, 7}},
        RateCase{.name = "Enter alone is 0", .keys = "3\r\r\r", .rates = {40, 30, 0, 15}},
        RateCase{
            .name = "the last value counts", .keys = "1\r5\r1\r55\r\r", .rates = {55, 30, 10, 15}},
        RateCase{
            .name = "9 and 5 ask again", .keys = "9\r5\r1\r12\r0\r", .rates = {12, 30, 10, 15}},
        RateCase{.name = "every rate",
                 .keys = "1\r25\r2\r26\r3\r27\r4\r28\r\r",
                 .rates = {25, 26, 27, 28}}),
    testing_support::ByName{});

TEST_F(TaxScreen, RateAboveSixtyIsRefusedWithAMessage) {
  PlayUntilWaiting("2\r61\r");
  // The refused figure is wiped and the two-digit field waits empty again, with the old rate still
  // in force.
  EXPECT_EQ(t.Trimmed(7), "New Rate  :  __");
  EXPECT_EQ(t.Trimmed(8), "Maximum is 60 % !");
  EXPECT_EQ(t.Cell(1, IncomeTaxRate), 30);
}

TEST_F(TaxScreen, AcceptedRateClearsTheQuestionAndMessageAndRedrawsTheList) {
  PlayUntilWaiting("1\r99\r5\r");
  // The number is not padded, so a one-digit rate makes the text a column shorter. The second rate
  // must still start in column 43, and nothing of the old 40 % may remain.
  EXPECT_EQ(t.Trimmed(4), RateRow(" 1 Corporate Tax       5 %", " 2 Income Tax          30 %"));
  EXPECT_EQ(t.Trimmed(5), kSecondRow);
  EXPECT_EQ(t.Trimmed(6), kChoiceLine);
  EXPECT_EQ(t.Trimmed(7), "");
  EXPECT_EQ(t.Trimmed(8), "");
}

TEST_F(TaxScreen, ChoiceAboveFourAsksAgainWithoutAMessage) {
  // The key fits the one-digit field but names no tax, so the rate question on row 7 must not
  // open.
  PlayUntilWaiting("7\r");
  EXPECT_EQ(t.Trimmed(4), kFirstRow);
  EXPECT_EQ(t.Trimmed(6), kChoiceLine);
  EXPECT_EQ(t.Trimmed(7), "");
  EXPECT_EQ(t.Trimmed(8), "");
}

// The heading ends in column 28, so the stars move to the next row by the
// tab rule and the "=" rule follows them; the positioned rows stay put.
TEST_F(TaxScreen, TenCharacterNamePushesTheStarsAndTheRuleDown) {
  // The name makes the heading 28 columns wide instead of the 23 that Alpha gives, which covers
  // the column where the stars would start.
  t.game.CountryNames[1] = "Metropolis";
  PlayUntilWaiting("");
  EXPECT_EQ(t.Trimmed(1), "*** Tax Rates:  (Metropolis)");
  EXPECT_EQ(t.Trimmed(2), std::string(27, ' ') + std::string(51, '*'));
  EXPECT_EQ(t.CellAt(2, 28).fg, 12);
  EXPECT_EQ(t.Row(3), std::string(80, '='));
  EXPECT_EQ(t.Trimmed(4), kFirstRow);
  EXPECT_EQ(t.Trimmed(6), kChoiceLine);
  EXPECT_EQ(t.Row(9), std::string(80, '-'));
}

}  // namespace
