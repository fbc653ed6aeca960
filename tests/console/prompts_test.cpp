#include "console/prompts.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/scripted.hpp"

namespace {

using platform::Key;

class Prompts : public ::testing::Test {
 protected:
  Prompts() {
    console::SetColor(con, 15, 1);
    console::ClearScreen(con);
    console::MoveCursor(con, 10, 5);
  }
  std::string Row(int row) { return con.screen.RowText(row); }
  std::string At(int row, int column, size_t n) {
    return Row(row).substr(static_cast<size_t>(column - 1), n);
  }
  platform::ScriptedPlatform backend;
  console::Console con{backend};
};

TEST_F(Prompts, AskDigitWithEnterAloneGivesZero) {
  backend.Type("\r");
  console::AskDigit(con);
  EXPECT_EQ(con.prompt.EntryInteger, 0);
  EXPECT_EQ(con.prompt.TextBuffer, "");
}

TEST_F(Prompts, AskDigitOrZeroShowsTheDefault) {
  backend.Type("\r");
  console::AskDigitOrZero(con);
  EXPECT_EQ(con.prompt.EntryInteger, 0);
  EXPECT_EQ(At(10, 5, 1), "0");
}

TEST_F(Prompts, DigitsFieldEditsAndIgnoresOtherKeys) {
  backend.Type("5");
  backend.Press(Key{8});
  backend.Type("a-7\r");
  console::AskDigit(con);
  EXPECT_EQ(con.prompt.EntryInteger, 7);
  EXPECT_EQ(At(10, 5, 2), "7 ");
  EXPECT_EQ(con.screen.CellAt(10, 5).fg, 10);  // the entry is echoed in light green
}

TEST_F(Prompts, DigitsFieldDrawsItsUnderscoresAndClearsThemOnEnter) {
  backend.Type("4");
  backend.Enter();
  console::AskDigits(con, 3, false);
  EXPECT_EQ(At(10, 5, 5), "4    ");
  EXPECT_EQ(con.prompt.EntryInteger, 4);
  EXPECT_EQ(con.screen.Foreground(), 15);
}

TEST_F(Prompts, ExtendedKeysNeverReachTheField) {
  backend.Press(Key{0, 72});
  backend.Press(Key{0, 75});
  backend.Type("3\r");
  console::AskDigit(con);
  EXPECT_EQ(con.prompt.EntryInteger, 3);
}

TEST_F(Prompts, TextFieldTakesSlashAndPointButNoBlank) {
  backend.Type("a b/c.d\r");
  console::AskText(con, 10, false);
  EXPECT_EQ(con.prompt.TextBuffer, "ab/c.d");
  EXPECT_EQ(con.prompt.EntryInteger, 0);
}

TEST_F(Prompts, TextFieldStopsAtItsWidthAndCtrlXEmptiesIt) {
  backend.Type("abcdef");
  backend.Press(Key{24});
  backend.Type("xyz\r");
  console::AskText(con, 4, false);
  EXPECT_EQ(con.prompt.TextBuffer, "xyz");
  EXPECT_EQ(At(10, 5, 6), "xyz   ");
}

TEST_F(Prompts, TextFieldTakesTheDefaultOnEnter) {
  con.prompt.TextBuffer = "Dosland3";
  backend.Type("\r");
  console::AskText(con, 10, true);
  EXPECT_EQ(con.prompt.TextBuffer, "Dosland3");
  EXPECT_EQ(At(10, 5, 8), "Dosland3");
}

TEST_F(Prompts, AmountFieldPointAddsThreeZeros) {
  backend.Type("12.\r");
  console::AskCount(con);
  EXPECT_EQ(con.prompt.EntryAmount, 12000.0f);
  EXPECT_EQ(At(10, 5, 13), "     12,000  ");
}

TEST_F(Prompts, AmountFieldShowsTheDefaultThenTakesIt) {
  con.prompt.TextBuffer = " 1500";
  backend.Type("\r");
  EXPECT_THROW(console::AskCountOrDefault(con), platform::InputClosed);
  EXPECT_EQ(At(10, 5, 13), "      1,500  ");
  con.prompt.TextBuffer = " 1500";
  console::MoveCursor(con, 10, 5);
  backend.Type("\r\r");
  console::AskCountOrDefault(con);
  EXPECT_EQ(con.prompt.EntryAmount, 1500.0f);
}

TEST_F(Prompts, AmountFieldWithoutDefaultIgnoresEnterOnEmpty) {
  backend.Type("\r\r5\r");
  console::AskMoney(con);
  EXPECT_EQ(con.prompt.EntryAmount, 5.0f);
  EXPECT_EQ(backend.pendingKeys(), 0u);
}

TEST_F(Prompts, NineDigitAmountRoundsToSinglePrecision) {
  backend.Type("123456789\r");
  console::AskMoney(con);
  EXPECT_EQ(con.prompt.EntryAmount, 123456792.0f);
}

TEST_F(Prompts, AmountFieldKeepsTheCursorOnItsFieldWhenTheValueOverflows) {
  // 8 digits through a 13-position picture fit; 99,999,999 after "." would not,
  // but the editor refuses the point then. A default wider than the picture:
  con.prompt.TextBuffer = " 99999999999999999";
  backend.Type("\r\r");
  console::AskCountOrDefault(con);
  EXPECT_EQ(console::CursorRow(con), 10);
  EXPECT_EQ(console::CursorColumn(con), 5);
  EXPECT_EQ(At(10, 5, 1), "%");
}

TEST_F(Prompts, BackspaceInAnAmountFieldRedisplays) {
  backend.Type("1234");
  backend.Press(Key{8});
  backend.Type("\r");
  console::AskCount(con);
  EXPECT_EQ(con.prompt.EntryAmount, 123.0f);
  EXPECT_EQ(At(10, 5, 13), "        123  ");
}

TEST_F(Prompts, DoubleCheckTakesASecondEnterWhenTheTreasuryIsSmall) {
  console::ArmDoubleCheck(con, 1, 2.0f);  // entry "55" is longer than 2 / 2
  backend.Type("55\r");
  EXPECT_THROW(console::AskMoney(con), platform::InputClosed);
  console::MoveCursor(con, 10, 5);
  console::ArmDoubleCheck(con, 1, 2.0f);
  backend.Type("55\r\r");
  console::AskMoney(con);
  EXPECT_EQ(con.prompt.EntryAmount, 55.0f);
  EXPECT_EQ(con.prompt.DoubleCheckArmed, 0);
}

TEST_F(Prompts, DoubleCheckPassesAtOnceWithAPositiveTreasury) {
  console::ArmDoubleCheck(con, 1, 1000000.0f);
  backend.Type("55\r");
  console::AskMoney(con);
  EXPECT_EQ(con.prompt.EntryAmount, 55.0f);
}

TEST_F(Prompts, AskYesNoEditsItsAnswer) {
  backend.Type("xy");
  backend.Press(Key{8});
  backend.Type("n\r");
  console::AskYesNo(con);
  EXPECT_EQ(con.prompt.EntryInteger, 0);
  EXPECT_EQ(At(10, 5, 3), "No ");
  EXPECT_EQ(con.screen.CellAt(10, 5).fg, 26);
}

TEST_F(Prompts, AskYesNoYes) {
  backend.Type("Y\r");
  console::AskYesNo(con);
  EXPECT_EQ(con.prompt.EntryInteger, 1);
  EXPECT_EQ(At(10, 5, 3), "Yes");
}

TEST_F(Prompts, WaitForEnterIgnoresOtherKeysAndFlashesOnP) {
  con.prompt.TextBuffer = "Title";
  backend.Type("xp\r");
  console::WaitForEnter(con);
  EXPECT_EQ(At(10, 5, 33), "Please Press <Enter> to Continue.");
  EXPECT_EQ(con.screen.CellAt(10, 19).fg, 30);
  EXPECT_EQ(At(13, 1, 5), "Title");
  EXPECT_EQ(backend.pendingKeys(), 0u);
}

TEST_F(Prompts, TitleBars) {
  con.prompt.TextBuffer = "     Year  1";
  console::TitleBar(con);
  EXPECT_EQ(Row(1), std::string(80, '\xcd'));
  EXPECT_EQ(Row(3), std::string(80, '\xcd'));
  EXPECT_EQ(At(2, 25, 12), "     Year  1");
  EXPECT_EQ(con.screen.CellAt(2, 30).fg, 12);

  con.prompt.TextBuffer = "     Industry Conditions   (Alpha)";
  console::TitleBarSplit(con);
  EXPECT_EQ(Row(3), std::string(80, '\xcd'));
  EXPECT_EQ(Row(14), std::string(80, '\xcd'));
  EXPECT_EQ(At(2, 1, 34), "     Industry Conditions   (Alpha)");
  EXPECT_EQ(At(2, 50, 31), std::string(31, ' '));
}

TEST_F(Prompts, ClearToLineEndLeavesColumn80) {
  console::MoveCursor(con, 7, 1);
  console::PrintText(con, std::string(80, 'x'));
  console::MoveCursor(con, 7, 10);
  console::ClearToLineEnd(con);
  EXPECT_EQ(Row(7), std::string(9, 'x') + std::string(70, ' ') + "x");
  EXPECT_EQ(console::CursorColumn(con), 10);
}

TEST_F(Prompts, TrapMessageAtAPromptLeavesTheNextEchoWhereItEnds) {
  con.interruptHandler = [](console::Console& c) { console::MoveCursor(c, 20, 33); };
  backend.Interrupt();
  backend.Type("7\r");
  console::AskDigit(con);
  EXPECT_EQ(con.screen.CellAt(20, 33).ch, '7');
}

}  // namespace
