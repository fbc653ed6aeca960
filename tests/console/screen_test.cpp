/*
 * Checks the text screen's rules through what can be read back: the cursor position, the cells and
 * the bell count. Two things shape most of the cases: rows 1 to 24 scroll while row 25 stands
 * still, and a character in column 80 leaves the line end pending instead of moving on at once.
 * The first tests work on a bare Screen, where a test places the cursor, writes, and compares;
 * tables of cases cover the fit rule and the control characters. The last group runs console
 * operations over a scripted platform, which supplies keys, interrupts and the clock, so pauses
 * can be measured exactly.
 */
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "platform/scripted.hpp"
#include "support/case_names.hpp"

namespace {

using console::Screen;

// Works on its own copy and drops trailing blanks only; a row with nothing on it becomes the empty
// string. RowText gives the full 80 columns, so the tests need this to compare with short texts.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The word on row 1 is the marker for scrolling: it is still there after 80 characters on row 25
// and gone after the line end. Reaching the end of the bottom row must not count as ending the
// line.
TEST(Screen, EightyCharactersOnRow25DoNotScrollUntilTheLineEnd) {
  Screen screen;
  screen.MoveCursor(1, 1);
  screen.WriteRaw("top");
  screen.MoveCursor(25, 1);
  screen.WriteRaw(std::string(80, 'x'));
  EXPECT_EQ(Trim(screen.RowText(1)), "top");
  EXPECT_EQ(screen.RowText(25), std::string(80, 'x'));
  screen.LineEnd();
  // Rows 1 to 24 moved up by one; row 25 stayed; the cursor is on row 24.
  EXPECT_EQ(Trim(screen.RowText(1)), "");
  EXPECT_EQ(screen.RowText(25), std::string(80, 'x'));
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// With row 24 full there is no scrolling row below to report, so the pending position reads as row
// 24, column 1, although that cell still holds a 'y'. The position alone therefore does not tell a
// pending line end from a cursor really placed there.
TEST(Screen, FillingRow24DoesNotScrollAndThePositionIsReportedOnRow24) {
  Screen screen;
  screen.MoveCursor(2, 1);
  screen.WriteRaw("keep");
  screen.MoveCursor(24, 1);
  screen.WriteRaw(std::string(80, 'y'));
  EXPECT_EQ(Trim(screen.RowText(2)), "keep");
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 1);
  screen.Write('z');  // the pending line end scrolls before the character lands
  // The marker went from row 2 to row 1 and the full row from 24 to 23, so exactly one scroll took
  // place.
  EXPECT_EQ(Trim(screen.RowText(1)), "keep");
  EXPECT_EQ(screen.RowText(23), std::string(80, 'y'));
  EXPECT_EQ(Trim(screen.RowText(24)), "z");
}

TEST(Screen, ClearLeavesRow25AndUsesTheCurrentColours) {
  Screen screen;
  screen.MoveCursor(25, 1);
  screen.WriteRaw("rule");
  // The colours change after row 25 is written and before the clear, so the cell read below can
  // have got 15 on 1 only from the clear.
  screen.SetColor(15, 1);
  screen.Clear();
  EXPECT_EQ(Trim(screen.RowText(25)), "rule");
  EXPECT_EQ(screen.CellAt(10, 10).bg, 1);
  EXPECT_EQ(screen.CellAt(10, 10).fg, 15);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// An item of the given length is written with the cursor on row 5 at the given column; the start
// fields say where its first character must stand.
struct FitCase {
  const char* name;
  int column;
  int length;
  int startRow;
  int startColumn;
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

class FitRule : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRule, ItemMovesToTheNextRowOnlyWhenLongerThanTheRoom) {
  const FitCase c = GetParam();
  Screen screen;
  screen.MoveCursor(5, c.column);
  screen.WriteItem(std::string(static_cast<size_t>(c.length), 'a'));
  EXPECT_EQ(screen.CellAt(c.startRow, c.startColumn).ch, 'a');
  // The cell before the item must still be blank, which shows that the item starts here and not
  // further left. Column 1 has no cell before it to read.
  if (c.startColumn > 1) {
    EXPECT_EQ(screen.CellAt(c.startRow, c.startColumn - 1).ch, ' ');
  }
}

// From column 69 the room is 81 - 69 = 12 cells, so 12 characters stay on row 5 and 13 move to row
// 6. From column 1 the room is 80, and the item of 90 starts in place all the same, since a move
// to another row would gain it nothing.
INSTANTIATE_TEST_SUITE_P(Cases, FitRule,
                         ::testing::Values(FitCase{.name = "exactly the room",
                                                   .column = 69,
                                                   .length = 12,
                                                   .startRow = 5,
                                                   .startColumn = 69},
                                           FitCase{.name = "one more than the room",
                                                   .column = 69,
                                                   .length = 13,
                                                   .startRow = 6,
                                                   .startColumn = 1},
                                           FitCase{.name = "a full row from column 1",
                                                   .column = 1,
                                                   .length = 80,
                                                   .startRow = 5,
                                                   .startColumn = 1},
                                           FitCase{.name = "column 1 never moves first",
                                                   .column = 1,
                                                   .length = 90,
                                                   .startRow = 5,
                                                   .startColumn = 1}),
                         testing_support::ByName{});

TEST(Screen, FitRuleMovesLongTitlesAndRules) {
  Screen screen;
  // A 47-character title from row 1, column 69 stands on row 2 from column 1.
  screen.MoveCursor(1, 69);
  // The room is 12, less than 47, so the whole title moves; it is not split between the rows, and
  // column 69 of row 1 stays blank.
  screen.WriteItem(std::string(47, 't'));
  EXPECT_EQ(screen.RowText(2).substr(0, 47), std::string(47, 't'));
  EXPECT_EQ(screen.CellAt(1, 69).ch, ' ');
  // 80 rule characters from row 5, column 65 fill row 6.
  screen.MoveCursor(5, 65);
  // The room is 81 - 65 = 16. After the move the 80 characters fit row 6 exactly, and row 5 keeps
  // nothing of them.
  screen.WriteItem(std::string(80, '*'));
  EXPECT_EQ(screen.RowText(6), std::string(80, '*'));
  EXPECT_EQ(Trim(screen.RowText(5)), "");
}

// Column 75 is close to the row's end, so a stray line end or blank from an empty item would show
// in the position.
TEST(Screen, EmptyItemPrintsNothingAndMovesNothing) {
  Screen screen;
  screen.MoveCursor(3, 75);
  screen.WriteItem("");
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 75);
}

// The cursor is placed at row and column, one character is written, and the want fields give the
// reported position afterwards.
struct ControlCase {
  const char* name;
  int row, column;
  uint8_t ch;
  int wantRow, wantColumn;
};

void PrintTo(const ControlCase& c, std::ostream* os) {
  *os << c.name;
}

class ControlCharacters : public ::testing::TestWithParam<ControlCase> {};

// The cursor is placed by MoveCursor, so no line end is pending here, not even in the cases at
// column 80; PastTheEnd below covers that state.
TEST_P(ControlCharacters, MoveTheCursorAsTheTableSays) {
  const ControlCase c = GetParam();
  Screen screen;
  screen.MoveCursor(c.row, c.column);
  screen.Write(c.ch);
  EXPECT_EQ(screen.CursorRow(), c.wantRow) << c.name;
  EXPECT_EQ(screen.CursorColumn(), c.wantColumn) << c.name;
}

// Rows 1 to 24 are one area and row 25 another, and these moves do not cross between them. Left
// from column 1 goes to column 80 of the row above, but stays put on row 1 and on row 25. Right
// from column 80 goes to column 1 of the next row, but stays on row 24, just as down does. Up
// stays on rows 1 and 25. 10 and 13 do the same thing: both go to column 1 of the next row, so a
// carriage return does not stay on its row.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlCharacters,
    ::testing::Values(
        ControlCase{.name = "left at row 1 col 1 stays",
                    .row = 1,
                    .column = 1,
                    .ch = 29,
                    .wantRow = 1,
                    .wantColumn = 1},
        ControlCase{.name = "left at col 1 wraps up",
                    .row = 5,
                    .column = 1,
                    .ch = 29,
                    .wantRow = 4,
                    .wantColumn = 80},
        ControlCase{.name = "left at row 25 col 1 stays",
                    .row = 25,
                    .column = 1,
                    .ch = 29,
                    .wantRow = 25,
                    .wantColumn = 1},
        ControlCase{
            .name = "left", .row = 5, .column = 10, .ch = 29, .wantRow = 5, .wantColumn = 9},
        ControlCase{
            .name = "right", .row = 5, .column = 10, .ch = 28, .wantRow = 5, .wantColumn = 11},
        ControlCase{.name = "right at col 80 wraps",
                    .row = 5,
                    .column = 80,
                    .ch = 28,
                    .wantRow = 6,
                    .wantColumn = 1},
        ControlCase{.name = "right at col 80 of row 24 stays",
                    .row = 24,
                    .column = 80,
                    .ch = 28,
                    .wantRow = 24,
                    .wantColumn = 80},
        ControlCase{.name = "up", .row = 5, .column = 10, .ch = 30, .wantRow = 4, .wantColumn = 10},
        ControlCase{.name = "up on row 1 stays",
                    .row = 1,
                    .column = 10,
                    .ch = 30,
                    .wantRow = 1,
                    .wantColumn = 10},
        ControlCase{.name = "up on row 25 stays",
                    .row = 25,
                    .column = 10,
                    .ch = 30,
                    .wantRow = 25,
                    .wantColumn = 10},
        ControlCase{
            .name = "down", .row = 5, .column = 10, .ch = 31, .wantRow = 6, .wantColumn = 10},
        ControlCase{.name = "down on row 24 stays",
                    .row = 24,
                    .column = 10,
                    .ch = 31,
                    .wantRow = 24,
                    .wantColumn = 10},
        ControlCase{
            .name = "line feed", .row = 5, .column = 10, .ch = 10, .wantRow = 6, .wantColumn = 1},
        ControlCase{.name = "carriage return",
                    .row = 5,
                    .column = 10,
                    .ch = 13,
                    .wantRow = 6,
                    .wantColumn = 1}),
    testing_support::ByName{});

// After a character in column 80 the cursor waits past the end of its row:
// it reports column 1 of the next row, and a control character acts from
// there without the pending line end ever scrolling by itself.
struct PastEndCase {
  const char* name;
  int row;
  uint8_t ch;
  // Checked straight after the control character, before anything else is written.
  int wantRow, wantColumn;  // as reported
  // Needed beside the reported position because a pending line end can hide behind it and act only
  // when the next character comes.
  int nextRow, nextColumn;  // where the following character lands
  // Tells whether the rows have moved up by the time the following character is written, and so
  // covers a scroll made by either of the two writes.
  bool scrolled;
};

void PrintTo(const PastEndCase& c, std::ostream* os) {
  *os << c.name;
}

class PastTheEnd : public ::testing::TestWithParam<PastEndCase> {};

// Puts a marker on row 1, fills the case's row so that the line end is pending, then sends the
// control character and one plain character. Between them the two writes show both the position
// reported and the position used.
TEST_P(PastTheEnd, ControlCharacterAfterAFullRow) {
  const PastEndCase c = GetParam();
  Screen screen;
  screen.MoveCursor(1, 1);
  screen.WriteRaw("top");
  screen.MoveCursor(c.row, 1);
  screen.WriteRaw(std::string(80, 'f'));
  screen.Write(c.ch);
  EXPECT_EQ(screen.CursorRow(), c.wantRow) << c.name;
  EXPECT_EQ(screen.CursorColumn(), c.wantColumn) << c.name;
  screen.Write('n');
  // Compares two truth values, so a scroll that should not have happened fails just as a missing
  // one does.
  EXPECT_EQ(Trim(screen.RowText(1)) == "top", !c.scrolled) << c.name;
  EXPECT_EQ(screen.CellAt(c.nextRow, c.nextColumn).ch, 'n') << c.name;
}

// Off row 24 and row 25, the cursor acts from column 1 of the next row: after row 10 fills, down
// gives row 12 and up gives row 10. Left returns to column 80 of the full row. A line end or a
// right move settles the pending line end without adding a second, so both give row 11, not 12. On
// row 24 a line end scrolls, while up cancels the scroll and the next character overwrites the
// row's first one. On row 25, up leaves the line end due, so the next character comes after a
// scroll.
INSTANTIATE_TEST_SUITE_P(Table, PastTheEnd,
                         ::testing::Values(PastEndCase{.name = "bell",
                                                       .row = 10,
                                                       .ch = 7,
                                                       .wantRow = 11,
                                                       .wantColumn = 1,
                                                       .nextRow = 11,
                                                       .nextColumn = 1,
                                                       .scrolled = false},
                                           PastEndCase{.name = "line end",
                                                       .row = 10,
                                                       .ch = 13,
                                                       .wantRow = 11,
                                                       .wantColumn = 1,
                                                       .nextRow = 11,
                                                       .nextColumn = 1,
                                                       .scrolled = false},
                                           PastEndCase{.name = "left goes back to column 80",
                                                       .row = 10,
                                                       .ch = 29,
                                                       .wantRow = 10,
                                                       .wantColumn = 80,
                                                       .nextRow = 10,
                                                       .nextColumn = 80,
                                                       .scrolled = false},
                                           PastEndCase{.name = "right",
                                                       .row = 10,
                                                       .ch = 28,
                                                       .wantRow = 11,
                                                       .wantColumn = 1,
                                                       .nextRow = 11,
                                                       .nextColumn = 1,
                                                       .scrolled = false},
                                           PastEndCase{.name = "up",
                                                       .row = 10,
                                                       .ch = 30,
                                                       .wantRow = 10,
                                                       .wantColumn = 1,
                                                       .nextRow = 10,
                                                       .nextColumn = 1,
                                                       .scrolled = false},
                                           PastEndCase{.name = "down",
                                                       .row = 10,
                                                       .ch = 31,
                                                       .wantRow = 12,
                                                       .wantColumn = 1,
                                                       .nextRow = 12,
                                                       .nextColumn = 1,
                                                       .scrolled = false},
                                           PastEndCase{.name = "line end on row 24 scrolls",
                                                       .row = 24,
                                                       .ch = 10,
                                                       .wantRow = 24,
                                                       .wantColumn = 1,
                                                       .nextRow = 24,
                                                       .nextColumn = 1,
                                                       .scrolled = true},
                                           PastEndCase{.name = "up on row 24",
                                                       .row = 24,
                                                       .ch = 30,
                                                       .wantRow = 24,
                                                       .wantColumn = 1,
                                                       .nextRow = 24,
                                                       .nextColumn = 1,
                                                       .scrolled = false},
                                           PastEndCase{.name = "left on row 25",
                                                       .row = 25,
                                                       .ch = 29,
                                                       .wantRow = 25,
                                                       .wantColumn = 80,
                                                       .nextRow = 25,
                                                       .nextColumn = 80,
                                                       .scrolled = false},
                                           PastEndCase{.name = "up on row 25 stays",
                                                       .row = 25,
                                                       .ch = 30,
                                                       .wantRow = 24,
                                                       .wantColumn = 1,
                                                       .nextRow = 24,
                                                       .nextColumn = 1,
                                                       .scrolled = true}),
                         testing_support::ByName{});

TEST(Screen, BellRingsWithoutMovingAndControlCharactersAreNotShown) {
  Screen screen;
  screen.MoveCursor(3, 3);
  // The bell character goes through the text write, so this also shows that a raw text obeys
  // control characters. Its cell must stay blank and the cursor must stay in column 3.
  screen.WriteRaw(std::string("\x07", 1));
  EXPECT_EQ(screen.TakeBells(), 1);
  EXPECT_EQ(screen.CursorColumn(), 3);
  EXPECT_EQ(screen.CellAt(3, 3).ch, ' ');
}

// The item's 7 characters, line feed included, fit the room of 80, so the change of row comes from
// the line feed and not from the fit rule.
TEST(Screen, LineFeedInsideATextStartsTheNextRow) {
  Screen screen;
  screen.MoveCursor(3, 1);
  screen.WriteItem("one\ntwo");
  EXPECT_EQ(Trim(screen.RowText(3)), "one");
  EXPECT_EQ(Trim(screen.RowText(4)), "two");
}

// Gives each test a fresh platform and console. The backend must be declared before the console,
// because members are built in that order and the console is constructed from it.
class ConsoleOps : public ::testing::Test {
 protected:
  platform::ScriptedPlatform backend;
  console::Console con{backend};
};

// Zones start at columns 1, 15, 29, 43 and 57. Standing on a start still moves on to the next one,
// as 15 to 29 shows. From 57 or beyond there is no further zone on the row, so the cursor goes to
// column 1 of the next row; 72 does not lead to a start at 71.
TEST_F(ConsoleOps, PrintToNextZoneAlwaysMovesStrictlyForward) {
  struct Case {
    int from, to, row;
  };
  for (const Case c : {Case{.from = 1, .to = 15, .row = 2}, Case{.from = 2, .to = 15, .row = 2},
                       Case{.from = 15, .to = 29, .row = 2}, Case{.from = 30, .to = 43, .row = 2},
                       Case{.from = 44, .to = 57, .row = 2}, Case{.from = 57, .to = 1, .row = 3},
                       Case{.from = 72, .to = 1, .row = 3}}) {
    // Each case starts again from row 2, so a row change made by the case before does not carry
    // over.
    console::MoveCursor(con, 2, c.from);
    console::PrintToNextZone(con);
    EXPECT_EQ(console::CursorColumn(con), c.to) << "from " << c.from;
    EXPECT_EQ(console::CursorRow(con), c.row) << "from " << c.from;
  }
}

TEST_F(ConsoleOps, TabToAndSpaces) {
  // Column 10 lies before the target, so the tab stays on row 2.
  console::MoveCursor(con, 2, 10);
  console::TabTo(con, 28);
  EXPECT_EQ(console::CursorColumn(con), 28);
  console::MoveCursor(con, 2, 40);
  console::TabTo(con, 28);  // already beyond: the row ends first
  EXPECT_EQ(console::CursorRow(con), 3);
  EXPECT_EQ(console::CursorColumn(con), 28);
  console::MoveCursor(con, 5, 1);
  // 85 modulo 80 leaves 5 blanks, which take the cursor from column 1 to column 6. Without the
  // modulo it would end on the next row, also in column 6, as the column alone is checked.
  console::Spaces(con, 85);  // modulo 80
  EXPECT_EQ(console::CursorColumn(con), 6);
}

// The leading blank, the digits and the trailing blank are measured together for the fit rule.
// From column 77 the room is 81 - 77 = 4, too little for 6, so the whole number moves to row 5 and
// no part of it is cut off.
TEST_F(ConsoleOps, PrintNumberIsOneItemWithItsTrailingBlank) {
  console::MoveCursor(con, 4, 77);
  console::PrintNumber(con, 1234);  // " 1234 " is 6 long, the room is 4
  EXPECT_EQ(con.screen.RowText(5).substr(0, 6), " 1234 ");
}

// One key waits before the pause begins and another arrives 1.5 seconds into its 5 seconds. The
// clock must stop at 1500, not at 0 for the old key nor at 5000.
TEST_F(ConsoleOps, ShortPauseEndsOnANewKeyAndLeavesItQueued) {
  backend.Type("q");  // queued before the pause: does not end it
  backend.PressAt(platform::Millis(1500), platform::Key{'k'});
  console::ShortPause(con, 5);
  EXPECT_EQ(backend.now, platform::Millis(1500));
  // The pause notices the new key without reading it, so both keys come out afterwards in the
  // order they were typed, and then the queue is empty.
  ASSERT_EQ(console::ReadKey(con), platform::Key{'q'});
  ASSERT_EQ(console::ReadKey(con), platform::Key{'k'});
  EXPECT_FALSE(console::ReadKey(con).has_value());
}

// The argument is in seconds and the scripted clock in milliseconds, so 3 becomes 3000. The clock
// is the platform's own, which lets the test ask for the exact end.
TEST_F(ConsoleOps, ShortPauseRunsItsTimeWithoutAKey) {
  console::ShortPause(con, 3);
  EXPECT_EQ(backend.now, platform::Millis(3000));
}

// The interrupt is raised before the key is typed, so both are waiting when WaitKey starts. The
// handler must run once, and the wait must still return the key and not end on the interrupt.
TEST_F(ConsoleOps, InterruptRunsTheHandlerBetweenSteps) {
  int calls = 0;
  con.interruptHandler = [&](console::Console&) { ++calls; };
  backend.Interrupt();
  backend.Type("a");
  EXPECT_EQ(console::WaitKey(con), platform::Key{'a'});
  EXPECT_EQ(calls, 1);
}

}  // namespace
