/*
 * Drives the screen on which a country orders its attacks and checks the order matrix, the free
 * units and the order lines. A target number is followed by a number of units; an accepted order
 * adds to the matrix, lowers the free units and takes the next line from row 7 down. Enter alone
 * at the country prompt ends the screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "military/military.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;

// Four countries; Alpha plans, with 10 units free since the year began.
class BattlePlansTest : public ::testing::Test {
 protected:
  // The pair holds efficiency and free units. ArmyUnits is set to a different figure so that a
  // test can tell which of the two limits the orders.
  void SetUp() override {
    t.game.ArmyThisYear[1] = {81, 10};
    t.Cell(1, ArmyUnits) = 500;
  }
  void Run(const std::string& keys) {
    t.platform.Type(keys);
    military::BattlePlans(t.game);
    EXPECT_EQ(t.platform.pendingKeys(), 0u);
  }
  double Sent(int target) { return t.game.AttackMatrix[1][static_cast<size_t>(target)]; }
  double Free() { return t.game.ArmyThisYear[1][1]; }
  // Column 0, the World Market, and Alpha's own column are searched too.
  bool AnyOrders() {
    for (int target = 0; target <= 4; ++target)
      if (Sent(target) != 0) return true;
    return false;
  }
  // The name is padded to nine columns; with a longer one the unsigned blank count would wrap
  // around and the string constructor would throw.
  static std::string OrderLine(const std::string& number, const std::string& name, int units) {
    std::string line = number + "  " + name + std::string(9 - name.size(), ' ') + "   :   ";
    return line + " " + std::to_string(units) + " Units";
  }

  testing_support::TestGame t{4, 0};
};

TEST_F(BattlePlansTest, EnterAloneEndsWithoutOrders) {
  Run("\r");
  EXPECT_EQ(t.Trimmed(2), "     Battle Plans for Alpha");
  EXPECT_EQ(t.Trimmed(4), "Army Efficiency  :   81" + std::string(17, ' ') + "Weather : 80 %");
  EXPECT_EQ(t.Trimmed(5), "Army Units Still Available :  10");
  EXPECT_EQ(t.Row(6), std::string(80, '\xcd'));
  EXPECT_EQ(t.Trimmed(16), "Type the number of the Country to Attack, or <Enter> : 0");
  EXPECT_EQ(t.CellAt(16, 47).fg, 30);
  EXPECT_EQ(t.CellAt(16, 52).fg, 15);
  EXPECT_FALSE(AnyOrders());
  EXPECT_DOUBLE_EQ(Free(), 10);
}

TEST_F(BattlePlansTest, OwnNumberAndUnknownNumbersAreRefusedSilently) {
  t.platform.keepTranscript = true;
  Run("1\r9\r5\r\r");
  // All recorded screens are searched, since a message shown for a moment would be gone from the
  // last one.
  for (const std::string& screen : t.platform.transcript)
    EXPECT_EQ(screen.find("That Number Is Not An Active Country !"), std::string::npos);
  EXPECT_EQ(t.Trimmed(7), "");
  EXPECT_FALSE(AnyOrders());
}

TEST_F(BattlePlansTest, EliminatedTargetIsRefusedWithAMessage) {
  t.Cell(3, Eliminated) = game::kOutOfTheGame;
  t.platform.keepTranscript = true;
  Run("3\r\r");
  bool shown = false;
  for (const std::string& screen : t.platform.transcript) {
    // A recorded screen holds 80 characters and a separator per row, so row 16 starts at 15 x 81.
    const std::string row16 = screen.substr(15 * 81, 80);
    if (row16 == "That Number Is Not An Active Country !" + std::string(42, ' ')) shown = true;
  }
  EXPECT_TRUE(shown);
  EXPECT_GT(t.platform.now.count(), 0);
  EXPECT_EQ(t.Trimmed(7), "");
  EXPECT_FALSE(AnyOrders());
}

TEST_F(BattlePlansTest, SurrenderingCountryIsAValidTarget) {
  t.Cell(3, Eliminated) = game::kSurrendering;
  Run("3\r4\r\r");
  EXPECT_DOUBLE_EQ(Sent(3), 4);
}

TEST_F(BattlePlansTest, OrdersAgainstOneTargetAddUpOnTwoLines) {
  t.game.ArmyThisYear[1] = {81, 60};
  Run("2\r30\r2\r20\r\r");
  EXPECT_EQ(t.Trimmed(7), OrderLine(" 2", "Bravo", 30));
  EXPECT_EQ(t.Trimmed(8), OrderLine(" 2", "Bravo", 20));
  EXPECT_EQ(t.Trimmed(5), "Army Units Still Available :  10");
  EXPECT_DOUBLE_EQ(Sent(2), 50);
  EXPECT_DOUBLE_EQ(Free(), 10);
  EXPECT_DOUBLE_EQ(t.Cell(1, ArmyUnits), 500);
}

// 40,000 is beyond the whole-number range of a digits field and counts as 0.
TEST_F(BattlePlansTest, NoUnitsRemovesTheOrderLine) {
  Run("2\r0\r3\r40000\r4\r5\r\r");
  EXPECT_EQ(t.Trimmed(7), OrderLine(" 4", "Delta", 5));
  EXPECT_EQ(t.Trimmed(8), "");
  EXPECT_DOUBLE_EQ(Sent(2), 0);
  EXPECT_DOUBLE_EQ(Sent(3), 0);
  EXPECT_DOUBLE_EQ(Sent(4), 5);
}

// The free units are those of the start of the year, not ArmyUnits.
TEST_F(BattlePlansTest, MoreUnitsThanAreFreeAreAskedAgain) {
  // 11 exceeds the 10 free units, and so does 500, although it equals ArmyUnits. Once 10 are sent,
  // even 1 for the next target is refused, and 0 drops that order.
  Run("2\r11\r500\r10\r3\r1\r0\r\r");
  EXPECT_DOUBLE_EQ(Sent(2), 10);
  EXPECT_DOUBLE_EQ(Sent(3), 0);
  EXPECT_DOUBLE_EQ(Free(), 0);
  EXPECT_EQ(t.Trimmed(8), "");
}

TEST_F(BattlePlansTest, NinthOrderEndsTheScreen) {
  std::string keys;
  // Nine orders fill rows 7 to 15. The Enter added below answers the closing pause, not another
  // country prompt.
  for (int order = 0; order < 9; ++order) keys += "2\r1\r";
  Run(keys + "\r");
  EXPECT_EQ(t.Trimmed(15), OrderLine(" 2", "Bravo", 1));
  EXPECT_EQ(t.Trimmed(16), "Please Press <Enter> to Continue.");
  EXPECT_DOUBLE_EQ(Sent(2), 9);
  EXPECT_DOUBLE_EQ(Free(), 1);
}

}  // namespace
