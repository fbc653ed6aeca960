#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "platform/scripted.hpp"

namespace {

using console::Screen;

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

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
  EXPECT_EQ(Trim(screen.RowText(1)), "keep");
  EXPECT_EQ(screen.RowText(23), std::string(80, 'y'));
  EXPECT_EQ(Trim(screen.RowText(24)), "z");
}

TEST(Screen, ClearLeavesRow25AndUsesTheCurrentColours) {
  Screen screen;
  screen.MoveCursor(25, 1);
  screen.WriteRaw("rule");
  screen.SetColor(15, 1);
  screen.Clear();
  EXPECT_EQ(Trim(screen.RowText(25)), "rule");
  EXPECT_EQ(screen.CellAt(10, 10).bg, 1);
  EXPECT_EQ(screen.CellAt(10, 10).fg, 15);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

struct FitCase {
  int column;
  int length;
  int startRow;
  int startColumn;
};

class FitRule : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRule, ItemMovesToTheNextRowOnlyWhenLongerThanTheRoom) {
  const FitCase c = GetParam();
  Screen screen;
  screen.MoveCursor(5, c.column);
  screen.WriteItem(std::string(static_cast<size_t>(c.length), 'a'));
  EXPECT_EQ(screen.CellAt(c.startRow, c.startColumn).ch, 'a');
  if (c.startColumn > 1) {
    EXPECT_EQ(screen.CellAt(c.startRow, c.startColumn - 1).ch, ' ');
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FitRule,
                         ::testing::Values(FitCase{69, 12, 5, 69},  // exactly the room
                                           FitCase{69, 13, 6, 1},   // one more than the room
                                           FitCase{1, 80, 5, 1},    // a full row from column 1
                                           FitCase{1, 90, 5, 1}));  // column 1 never moves first

TEST(Screen, FitRuleMovesLongTitlesAndRules) {
  Screen screen;
  // A 47-character title from row 1, column 69 stands on row 2 from column 1.
  screen.MoveCursor(1, 69);
  screen.WriteItem(std::string(47, 't'));
  EXPECT_EQ(screen.RowText(2).substr(0, 47), std::string(47, 't'));
  EXPECT_EQ(screen.CellAt(1, 69).ch, ' ');
  // 80 rule characters from row 5, column 65 fill row 6.
  screen.MoveCursor(5, 65);
  screen.WriteItem(std::string(80, '*'));
  EXPECT_EQ(screen.RowText(6), std::string(80, '*'));
  EXPECT_EQ(Trim(screen.RowText(5)), "");
}

TEST(Screen, EmptyItemPrintsNothingAndMovesNothing) {
  Screen screen;
  screen.MoveCursor(3, 75);
  screen.WriteItem("");
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 75);
}

struct ControlCase {
  const char* name;
  int row, column;
  uint8_t ch;
  int wantRow, wantColumn;
};

class ControlCharacters : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlCharacters, MoveTheCursorAsTheTableSays) {
  const ControlCase c = GetParam();
  Screen screen;
  screen.MoveCursor(c.row, c.column);
  screen.Write(c.ch);
  EXPECT_EQ(screen.CursorRow(), c.wantRow) << c.name;
  EXPECT_EQ(screen.CursorColumn(), c.wantColumn) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControlCharacters,
    ::testing::Values(ControlCase{"left at row 1 col 1 stays", 1, 1, 29, 1, 1},
                      ControlCase{"left at col 1 wraps up", 5, 1, 29, 4, 80},
                      ControlCase{"left at row 25 col 1 stays", 25, 1, 29, 25, 1},
                      ControlCase{"left", 5, 10, 29, 5, 9}, ControlCase{"right", 5, 10, 28, 5, 11},
                      ControlCase{"right at col 80 wraps", 5, 80, 28, 6, 1},
                      ControlCase{"right at col 80 of row 24 stays", 24, 80, 28, 24, 80},
                      ControlCase{"up", 5, 10, 30, 4, 10},
                      ControlCase{"up on row 1 stays", 1, 10, 30, 1, 10},
                      ControlCase{"up on row 25 stays", 25, 10, 30, 25, 10},
                      ControlCase{"down", 5, 10, 31, 6, 10},
                      ControlCase{"down on row 24 stays", 24, 10, 31, 24, 10},
                      ControlCase{"line feed", 5, 10, 10, 6, 1},
                      ControlCase{"carriage return", 5, 10, 13, 6, 1}));

// After a character in column 80 the cursor waits past the end of its row:
// it reports column 1 of the next row, and a control character acts from
// there without the pending line end ever scrolling by itself.
struct PastEndCase {
  const char* name;
  int row;
  uint8_t ch;
  int wantRow, wantColumn;  // as reported
  int nextRow, nextColumn;  // where the following character lands
  bool scrolled;
};

class PastTheEnd : public ::testing::TestWithParam<PastEndCase> {};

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
  EXPECT_EQ(Trim(screen.RowText(1)) == "top", !c.scrolled) << c.name;
  EXPECT_EQ(screen.CellAt(c.nextRow, c.nextColumn).ch, 'n') << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PastTheEnd,
    ::testing::Values(PastEndCase{"bell", 10, 7, 11, 1, 11, 1, false},
                      PastEndCase{"line end", 10, 13, 11, 1, 11, 1, false},
                      PastEndCase{"left goes back to column 80", 10, 29, 10, 80, 10, 80, false},
                      PastEndCase{"right", 10, 28, 11, 1, 11, 1, false},
                      PastEndCase{"up", 10, 30, 10, 1, 10, 1, false},
                      PastEndCase{"down", 10, 31, 12, 1, 12, 1, false},
                      PastEndCase{"line end on row 24 scrolls", 24, 10, 24, 1, 24, 1, true},
                      PastEndCase{"up on row 24", 24, 30, 24, 1, 24, 1, false},
                      PastEndCase{"left on row 25", 25, 29, 25, 80, 25, 80, false},
                      PastEndCase{"up on row 25 stays", 25, 30, 24, 1, 24, 1, true}));

TEST(Screen, BellRingsWithoutMovingAndControlCharactersAreNotShown) {
  Screen screen;
  screen.MoveCursor(3, 3);
  screen.WriteRaw(std::string("\x07", 1));
  EXPECT_EQ(screen.TakeBells(), 1);
  EXPECT_EQ(screen.CursorColumn(), 3);
  EXPECT_EQ(screen.CellAt(3, 3).ch, ' ');
}

TEST(Screen, LineFeedInsideATextStartsTheNextRow) {
  Screen screen;
  screen.MoveCursor(3, 1);
  screen.WriteItem("one\ntwo");
  EXPECT_EQ(Trim(screen.RowText(3)), "one");
  EXPECT_EQ(Trim(screen.RowText(4)), "two");
}

class ConsoleOps : public ::testing::Test {
 protected:
  platform::ScriptedPlatform backend;
  console::Console con{backend};
};

TEST_F(ConsoleOps, PrintToNextZoneAlwaysMovesStrictlyForward) {
  struct Case {
    int from, to, row;
  };
  for (const Case c : {Case{1, 15, 2}, Case{2, 15, 2}, Case{15, 29, 2}, Case{30, 43, 2},
                       Case{44, 57, 2}, Case{57, 1, 3}, Case{72, 1, 3}}) {
    console::MoveCursor(con, 2, c.from);
    console::PrintToNextZone(con);
    EXPECT_EQ(console::CursorColumn(con), c.to) << "from " << c.from;
    EXPECT_EQ(console::CursorRow(con), c.row) << "from " << c.from;
  }
}

TEST_F(ConsoleOps, TabToAndSpaces) {
  console::MoveCursor(con, 2, 10);
  console::TabTo(con, 28);
  EXPECT_EQ(console::CursorColumn(con), 28);
  console::MoveCursor(con, 2, 40);
  console::TabTo(con, 28);  // already beyond: the row ends first
  EXPECT_EQ(console::CursorRow(con), 3);
  EXPECT_EQ(console::CursorColumn(con), 28);
  console::MoveCursor(con, 5, 1);
  console::Spaces(con, 85);  // modulo 80
  EXPECT_EQ(console::CursorColumn(con), 6);
}

TEST_F(ConsoleOps, PrintNumberIsOneItemWithItsTrailingBlank) {
  console::MoveCursor(con, 4, 77);
  console::PrintNumber(con, 1234);  // " 1234 " is 6 long, the room is 4
  EXPECT_EQ(con.screen.RowText(5).substr(0, 6), " 1234 ");
}

TEST_F(ConsoleOps, ShortPauseEndsOnANewKeyAndLeavesItQueued) {
  backend.Type("q");  // queued before the pause: does not end it
  backend.PressAt(platform::Millis(1500), platform::Key{'k'});
  console::ShortPause(con, 5);
  EXPECT_EQ(backend.now, platform::Millis(1500));
  ASSERT_EQ(console::ReadKey(con), platform::Key{'q'});
  ASSERT_EQ(console::ReadKey(con), platform::Key{'k'});
  EXPECT_FALSE(console::ReadKey(con).has_value());
}

TEST_F(ConsoleOps, ShortPauseRunsItsTimeWithoutAKey) {
  console::ShortPause(con, 3);
  EXPECT_EQ(backend.now, platform::Millis(3000));
}

TEST_F(ConsoleOps, InterruptRunsTheHandlerBetweenSteps) {
  int calls = 0;
  con.interruptHandler = [&](console::Console&) { ++calls; };
  backend.Interrupt();
  backend.Type("a");
  EXPECT_EQ(console::WaitKey(con), platform::Key{'a'});
  EXPECT_EQ(calls, 1);
}

}  // namespace
