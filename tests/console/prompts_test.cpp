/*
 * Drives the console prompts and title bars from scripted keystrokes instead of a real keyboard,
 * then checks the returned value, the screen cells and the state left in con.prompt. Keys are
 * queued on the backend before the prompt is called, because the call consumes them while it runs.
 * When the queue is empty and a prompt still wants a key, InputClosed is thrown; some tests rely
 * on that to prove that one Enter was not enough. TextBuffer is shared by entries and titles, so a
 * test can see what an earlier call left there.
 */
#include "console/prompts.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/scripted.hpp"

namespace {

using platform::Key;

// Every test starts with colour 15 on 1, a cleared screen and the cursor at row 10, column 5,
// which is why most checks read from that cell.
class Prompts : public ::testing::Test {
 protected:
  Prompts() {
    console::SetColor(con, 15, 1);
    console::ClearScreen(con);
    console::MoveCursor(con, 10, 5);
  }
  std::string Row(int row) { return con.screen.RowText(row); }
  // Rows and columns count from 1, so column 5 is index 4 of the row text.
  std::string At(int row, int column, size_t n) {
    return Row(row).substr(static_cast<size_t>(column - 1), n);
  }
  // Must stay declared before con: members are built in this order, and con is constructed from
  // backend.
  platform::ScriptedPlatform backend;
  console::Console con{backend};
};

TEST_F(Prompts, AskDigitWithEnterAloneGivesZero) {
  backend.Type("\r");
  EXPECT_EQ(console::AskDigit(con), 0);
  EXPECT_EQ(con.prompt.TextBuffer, "");
}

TEST_F(Prompts, AskDigitOrZeroShowsTheDefault) {
  backend.Type("\r");
  EXPECT_EQ(console::AskDigitOrZero(con), 0);
  EXPECT_EQ(At(10, 5, 1), "0");
}

// The 5 is taken back by the backspace and "a" and "-" are dropped, so only the 7 counts. The
// blank after it shows that nothing else was echoed.
TEST_F(Prompts, DigitsFieldEditsAndIgnoresOtherKeys) {
  backend.Type("5");
  backend.Press(Key{8});
  backend.Type("a-7\r");
  EXPECT_EQ(console::AskDigit(con), 7);
  EXPECT_EQ(At(10, 5, 2), "7 ");
  EXPECT_EQ(con.screen.CellAt(10, 5).fg, 10);  // the entry is echoed in light green
}

TEST_F(Prompts, DigitsFieldDrawsItsUnderscoresAndClearsThemOnEnter) {
  backend.Type("4");
  backend.Enter();
  EXPECT_EQ(console::AskDigits(con, 3), 4);
  EXPECT_EQ(At(10, 5, 5), "4    ");
  EXPECT_EQ(con.screen.Foreground(), 15);
}

// A finished text or digits entry blanks the rest of its underscores and
// one column more, whatever it ended with.
TEST_F(Prompts, FinishedEntryBlanksOneColumnPastTheField) {
  // The row is filled with x first, so the columns the prompt blanked can be told from those it
  // never touched. With width 3 and "4", columns 5 to 8 become "4" and three blanks, and column 9
  // is still x.
  struct Case {
    int width;
    bool defaultAllowed;
    const char* keys;
    const char* shown;  // columns 5 to 5 + width + 1
  };
  for (const Case c : {Case{.width = 3, .defaultAllowed = false, .keys = "4\r", .shown = "4   x"},
                       Case{.width = 2, .defaultAllowed = false, .keys = "12\r", .shown = "12 x"},
                       Case{.width = 1, .defaultAllowed = false, .keys = "\r", .shown = "  x"},
                       Case{.width = 1, .defaultAllowed = true, .keys = "\r", .shown = "0 x"},
                       Case{.width = 3, .defaultAllowed = true, .keys = "\r", .shown = "0   x"}}) {
    console::MoveCursor(con, 10, 1);
    console::PrintText(con, std::string(20, 'x'));
    console::MoveCursor(con, 10, 5);
    backend.Type(c.keys);
    if (c.defaultAllowed) {
      console::AskDigitsOrDefault(con, c.width, "0");
    } else {
      console::AskDigits(con, c.width);
    }
    // Width + 2 characters take in the field, the one extra blanked column and the first column
    // that must survive.
    EXPECT_EQ(At(10, 5, static_cast<size_t>(c.width) + 2), c.shown) << c.keys << c.width;
    EXPECT_EQ(con.screen.CellAt(10, 5).fg, 10);
    EXPECT_EQ(con.screen.Foreground(), 15);
  }
}

// The value of a text or digits entry goes through its 7-digit printed form;
// the whole-number result rounds halves to even and only inside 16 bits.
TEST_F(Prompts, TextEntryValueAndWholeNumber) {
  // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. A value outside -32768 to 32767
  // gives integer 0 while amount keeps it, and 32767.4 already counts as outside. 16777217 becomes
  // 1.677722E+07 in seven digits, hence 16777220. Text after a leading number is ignored, and text
  // without one gives 0.
  struct Case {
    const char* typed;
    float amount;
    int16_t integer;
  };
  for (const Case c : {Case{.typed = "2.5", .amount = 2.5f, .integer = 2},
                       Case{.typed = "3.5", .amount = 3.5f, .integer = 4},
                       Case{.typed = "-2.5", .amount = -2.5f, .integer = -2},
                       Case{.typed = "32767", .amount = 32767.0f, .integer = 32767},
                       Case{.typed = "32767.4", .amount = 32767.4f, .integer = 0},
                       Case{.typed = "-32768", .amount = -32768.0f, .integer = -32768},
                       Case{.typed = "-32769", .amount = -32769.0f, .integer = 0},
                       Case{.typed = "16777217", .amount = 16777220.0f, .integer = 0},
                       Case{.typed = "12ab", .amount = 12.0f, .integer = 12},
                       Case{.typed = "ab12", .amount = 0.0f, .integer = 0}}) {
    console::MoveCursor(con, 10, 5);
    // EditField is called directly here, so the test sets the mode, the width and the default flag
    // itself before each entry.
    con.prompt.FieldMode = console::kTextField;
    con.prompt.FieldWidth = 10;
    con.prompt.DefaultAllowed = 0;
    backend.Type(std::string(c.typed) + "\r");
    const console::Entry entry = console::EditField(con, "");
    EXPECT_EQ(entry.amount, c.amount) << c.typed;
    EXPECT_EQ(entry.integer, c.integer) << c.typed;
    EXPECT_EQ(entry.text, c.typed);
    EXPECT_EQ(con.prompt.TextBuffer, c.typed);
  }
}

TEST_F(Prompts, ExtendedKeysNeverReachTheField) {
  backend.Press(Key{0, 72});
  backend.Press(Key{0, 75});
  backend.Type("3\r");
  EXPECT_EQ(console::AskDigit(con), 3);
}

TEST_F(Prompts, TextFieldTakesSlashAndPointButNoBlank) {
  backend.Type("a b/c.d\r");
  EXPECT_EQ(console::AskText(con, 10), "ab/c.d");
  EXPECT_EQ(con.prompt.TextBuffer, "ab/c.d");
}

// Ctrl-X drops what was typed so far, so the result is "xyz" alone. The blanks after it show that
// no character of the longer first entry stays on screen.
TEST_F(Prompts, TextFieldStopsAtItsWidthAndCtrlXEmptiesIt) {
  backend.Type("abcdef");
  backend.Press(Key{24});
  backend.Type("xyz\r");
  EXPECT_EQ(console::AskText(con, 4), "xyz");
  EXPECT_EQ(At(10, 5, 6), "xyz   ");
}

TEST_F(Prompts, TextFieldTakesTheDefaultOnEnter) {
  backend.Type("\r");
  EXPECT_EQ(console::AskTextOrDefault(con, 10, "Dosland3"), "Dosland3");
  EXPECT_EQ(con.prompt.TextBuffer, "Dosland3");
  EXPECT_EQ(At(10, 5, 8), "Dosland3");
}

// The point turns 12 into 12000. The 13 columns are 11 for the right-aligned number and two
// trailing blanks.
TEST_F(Prompts, AmountFieldPointAddsThreeZeros) {
  backend.Type("12.\r");
  EXPECT_EQ(console::AskCount(con), 12000.0f);
  EXPECT_EQ(At(10, 5, 13), "     12,000  ");
}

// The first Enter on an empty field only displays the default; a second one accepts it. With a
// single Enter queued the prompt therefore runs out of keys and throws, though the default is
// already on screen.
TEST_F(Prompts, AmountFieldShowsTheDefaultThenTakesIt) {
  backend.Type("\r");
  EXPECT_THROW(console::AskCountOrDefault(con, " 1500"), platform::InputClosed);
  EXPECT_EQ(At(10, 5, 13), "      1,500  ");
  console::MoveCursor(con, 10, 5);
  backend.Type("\r\r");
  EXPECT_EQ(console::AskCountOrDefault(con, " 1500"), 1500.0f);
}

// Both leading Enters are swallowed because there is no default to take. No pending keys at the
// end means the last Enter was the one that finished the entry.
TEST_F(Prompts, AmountFieldWithoutDefaultIgnoresEnterOnEmpty) {
  backend.Type("\r\r5\r");
  EXPECT_EQ(console::AskMoney(con), 5.0f);
  EXPECT_EQ(backend.pendingKeys(), 0u);
}

// Floats of this size are 8 apart, so 123456789 comes back as its nearest neighbour, 123456792.
TEST_F(Prompts, NineDigitAmountRoundsToSinglePrecision) {
  backend.Type("123456789\r");
  EXPECT_EQ(console::AskMoney(con), 123456792.0f);
}

TEST_F(Prompts, AmountFieldKeepsTheCursorOnItsFieldWhenTheValueOverflows) {
  // 8 digits through a 13-position picture fit; 99,999,999 after "." would not,
  // but the editor refuses the point then. A default wider than the picture:
  backend.Type("\r\r");
  console::AskCountOrDefault(con, " 99999999999999999");
  EXPECT_EQ(console::CursorRow(con), 10);
  EXPECT_EQ(console::CursorColumn(con), 5);
  EXPECT_EQ(At(10, 5, 1), "%");
}

// The redisplay goes back over what it printed, as the first blanks did: a
// field that runs past column 80 of row 24 scrolls the screen once, when it
// is first drawn, and stays where that left it.
TEST_F(Prompts, AmountFieldPastTheEndOfRow24ScrollsOnlyOnce) {
  console::MoveCursor(con, 5, 1);
  console::PrintText(con, "marker");
  // Thirteen columns from column 70 would end at 82, so the last two wrap and force a scroll. The
  // marker moves from row 5 to row 4; a second scroll on redisplay would put it on row 3.
  console::MoveCursor(con, 24, 70);
  backend.Type("5\r");
  console::AskCount(con);
  EXPECT_EQ(At(4, 1, 6), "marker");
  EXPECT_EQ(At(23, 70, 11), "          5");
  EXPECT_EQ(At(24, 1, 3), "   ");
  EXPECT_EQ(console::CursorRow(con), 23);
  EXPECT_EQ(console::CursorColumn(con), 70);
}

// A default wider than the picture widens the field; once the entry fits
// again, the characters the wide form left beyond it are blanked.
TEST_F(Prompts, AmountFieldBlanksWhatAnOverflowingDefaultLeft) {
  console::MoveCursor(con, 10, 1);
  console::PrintText(con, std::string(30, 'x'));
  console::MoveCursor(con, 10, 5);
  // This Enter shows the ten-digit default, which overflows: "%", 13 characters and two blanks
  // fill columns 5 to 20. The backspace then removes its last digit and the number fits again.
  backend.Type("\r");
  backend.Press(Key{8});
  backend.Type("\r");
  EXPECT_EQ(console::AskCountOrDefault(con, " 1234567890"), 123456792.0f);
  // The normal form needs only 13 columns, so three more must be blanked before the untouched x in
  // column 21. The display keeps all nine digits, while the returned float is rounded to
  // 123456792.
  EXPECT_EQ(At(10, 5, 17), "123,456,789     x");
  EXPECT_EQ(con.prompt.TextBuffer, " 123456789");
  EXPECT_EQ(console::CursorColumn(con), 5);
}

TEST_F(Prompts, BackspaceInAnAmountFieldRedisplays) {
  backend.Type("1234");
  backend.Press(Key{8});
  backend.Type("\r");
  EXPECT_EQ(console::AskCount(con), 123.0f);
  EXPECT_EQ(At(10, 5, 13), "        123  ");
}

TEST_F(Prompts, DoubleCheckTakesASecondEnterWhenTheTreasuryIsSmall) {
  // The check compares the length of the entry with half the amount: 2 characters against 1 here,
  // so a second Enter is demanded. It is armed again after the throw, and accepting the entry
  // disarms it.
  console::ArmDoubleCheck(con, 1, 2.0f);  // entry "55" is longer than 2 / 2
  backend.Type("55\r");
  EXPECT_THROW(console::AskMoney(con), platform::InputClosed);
  console::MoveCursor(con, 10, 5);
  console::ArmDoubleCheck(con, 1, 2.0f);
  backend.Type("55\r\r");
  EXPECT_EQ(console::AskMoney(con), 55.0f);
  EXPECT_EQ(con.prompt.DoubleCheckArmed, 0);
}

TEST_F(Prompts, DoubleCheckPassesAtOnceWithAPositiveTreasury) {
  // Half of 1000000 is far more than the two characters of "55", so the first Enter is accepted.
  console::ArmDoubleCheck(con, 1, 1000000.0f);
  backend.Type("55\r");
  EXPECT_EQ(console::AskMoney(con), 55.0f);
}

// The backspace takes back the y, so the n typed after it decides the answer. The full word
// replaces the typed letter on screen.
TEST_F(Prompts, AskYesNoEditsItsAnswer) {
  backend.Type("xy");
  backend.Press(Key{8});
  backend.Type("n\r");
  EXPECT_FALSE(console::AskYesNo(con));
  EXPECT_EQ(At(10, 5, 3), "No ");
  EXPECT_EQ(con.screen.CellAt(10, 5).fg, 26);
}

TEST_F(Prompts, AskYesNoYes) {
  backend.Type("Y\r");
  EXPECT_TRUE(console::AskYesNo(con));
  EXPECT_EQ(At(10, 5, 3), "Yes");
}

TEST_F(Prompts, WaitForEnterIgnoresOtherKeysAndFlashesOnP) {
  // The printer message repeats TextBuffer, so it is set by hand here. The x does nothing, p shows
  // the message, and only Enter ends the wait; the cursor then stands just after "Title", in
  // column 6.
  con.prompt.TextBuffer = "Title";
  backend.keepTranscript = true;
  backend.Type("xp\r");
  console::WaitForEnter(con);
  EXPECT_EQ(At(10, 5, 33), "Please Press <Enter> to Continue.");
  EXPECT_EQ(con.screen.CellAt(10, 19).fg, 30);
  EXPECT_EQ(con.screen.CellAt(10, 24).fg, 15);
  EXPECT_EQ(At(13, 1, 5), "Title");
  EXPECT_EQ(console::CursorRow(con), 13);
  EXPECT_EQ(console::CursorColumn(con), 6);
  EXPECT_EQ(backend.pendingKeys(), 0u);
  int flashes = 0;
  const std::string message = "   >  PRINTER NOT  READ Y <" + std::string(16, ' ');
  for (const std::string& screen : backend.transcript) {
    // Each row takes 81 characters in a transcript screen, 80 columns and one more, so row 13
    // starts at 12 * 81. Offset 9 within it is column 10.
    const std::string row13 = screen.substr(12 * 81, 80);
    if (row13.substr(9, message.size()) == message) ++flashes;
  }
  EXPECT_EQ(flashes, 5);
}

// The printer message repeats the last title shown or entry finished.
TEST_F(Prompts, PrinterMessageRepeatsTheLastTitleOrEntry) {
  console::TitleBar(con, "A Title");
  console::MoveCursor(con, 10, 5);
  backend.Type("p\r");
  console::WaitForEnter(con);
  EXPECT_EQ(At(13, 1, 7), "A Title");
  console::MoveCursor(con, 10, 5);
  // One string feeds two calls: the first Enter accepts the default "ab" in AskTextOrDefault, and
  // "p" and the second Enter go to WaitForEnter.
  backend.Type("\rp\r");
  console::AskTextOrDefault(con, 4, "ab");
  console::WaitForEnter(con);
  EXPECT_EQ(At(13, 1, 7), "abTitle");  // printed over the title's first two columns
}

// The plain bar puts its title at column 25 between rules on rows 1 and 3. The split bar starts it
// at column 1, adds a rule on row 14 and leaves columns 50 to 80 of row 2 blank.
TEST_F(Prompts, TitleBars) {
  console::TitleBar(con, "     Year  1");
  EXPECT_EQ(Row(1), std::string(80, '\xcd'));
  EXPECT_EQ(Row(3), std::string(80, '\xcd'));
  EXPECT_EQ(At(2, 25, 12), "     Year  1");
  EXPECT_EQ(con.screen.CellAt(2, 30).fg, 12);

  console::TitleBarSplit(con, "     Industry Conditions   (Alpha)");
  EXPECT_EQ(Row(3), std::string(80, '\xcd'));
  EXPECT_EQ(Row(14), std::string(80, '\xcd'));
  EXPECT_EQ(At(2, 1, 34), "     Industry Conditions   (Alpha)");
  EXPECT_EQ(At(2, 50, 31), std::string(31, ' '));
}

// A title in pieces shows and is remembered as the joined title, even when it
// is the remembered title itself; a long split title wraps as one item.
TEST_F(Prompts, TitleInPiecesIsTheJoinedTitle) {
  const std::string name = "Alpha";
  console::TitleBar(con, {"Year", " 1", " Report for ", name, " Page 1"});
  EXPECT_EQ(At(2, 25, 30), "Year 1 Report for Alpha Page 1");
  EXPECT_EQ(con.prompt.TextBuffer, "Year 1 Report for Alpha Page 1");

  // The argument is the very string the call stores its title in, so it must be read before it is
  // overwritten, or the title would be lost.
  console::TitleBar(con, con.prompt.TextBuffer);
  EXPECT_EQ(con.prompt.TextBuffer, "Year 1 Report for Alpha Page 1");
  EXPECT_EQ(At(2, 25, 30), "Year 1 Report for Alpha Page 1");

  const std::string joined = "     World Market Loans    (" + name + ")";
  console::Screen expected;
  {
    platform::ScriptedPlatform other;
    console::Console plain{other};
    console::TitleBarSplit(plain, joined);
    // The screen is copied out because the console and its backend end with this block.
    expected = plain.screen;
  }
  console::TitleBarSplit(con, {"     World Market Loans    (", name, ")"});
  EXPECT_EQ(con.prompt.TextBuffer, joined);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(Row(row), expected.RowText(row)) << row;
}

TEST_F(Prompts, ClearToLineEndLeavesColumn80) {
  console::MoveCursor(con, 7, 1);
  console::PrintText(con, std::string(80, 'x'));
  console::MoveCursor(con, 7, 10);
  console::ClearToLineEnd(con);
  // Nine x before the cursor, 70 blanks for columns 10 to 79, and the x in column 80 left alone.
  // The cursor does not move.
  EXPECT_EQ(Row(7), std::string(9, 'x') + std::string(70, ' ') + "x");
  EXPECT_EQ(console::CursorColumn(con), 10);
}

TEST_F(Prompts, TrapMessageAtAPromptLeavesTheNextEchoWhereItEnds) {
  // The handler moves the cursor while the prompt is waiting and does not put it back, so the 7 is
  // echoed at row 20, column 33 instead of in the original field.
  con.interruptHandler = [](console::Console& c) { console::MoveCursor(c, 20, 33); };
  backend.Interrupt();
  backend.Type("7\r");
  EXPECT_EQ(console::AskDigit(con), 7);
  EXPECT_EQ(con.screen.CellAt(20, 33).ch, '7');
}

}  // namespace
