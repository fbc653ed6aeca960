// The screen model's bulk writes against its one-character write: a text,
// a run of one character and an item must leave every cell, the cursor and
// the bell count exactly as writing their characters one by one does.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "console/screen.hpp"
#include "support/case_names.hpp"

namespace console {
namespace {

// Stops at the first difference, and the order matters for reading a failure: a cursor that went
// astray is reported before the cells it made differ. The ASSERT macros return from this helper
// alone, so a calling loop carries on with its next step. The screens are passed as non-const
// references because the bell count is taken from them, on both sides alike.
void ExpectSameScreens(Screen& bulk, Screen& single, const std::string& what) {
  ASSERT_EQ(bulk.CursorRow(), single.CursorRow()) << what;
  ASSERT_EQ(bulk.CursorColumn(), single.CursorColumn()) << what;
  ASSERT_EQ(bulk.TakeBells(), single.TakeBells()) << what;
  for (int row = 1; row <= platform::kRows; ++row)
    for (int column = 1; column <= platform::kColumns; ++column)
      ASSERT_EQ(bulk.CellAt(row, column), single.CellAt(row, column))
          << what << " at row " << row << ", column " << column;
}

// Whether every cell of rows 1 to 24 is the given one.
testing::AssertionResult RowsOneTo24Hold(const Screen& screen, platform::Cell cell) {
  // Row 25 is left out because a clear does not touch it. The comparison takes the whole cell, so
  // a blank in the wrong colours fails too.
  for (int row = 1; row <= 24; ++row)
    for (int column = 1; column <= platform::kColumns; ++column)
      if (!(screen.CellAt(row, column) == cell))
        return testing::AssertionFailure() << "row " << row << ", column " << column << " holds "
                                           << int{screen.CellAt(row, column).ch};
  return testing::AssertionSuccess();
}

// Texts of shown characters (codes 128 and above among them) with now and
// then a control character, a byte below 32 that is shown, or a long run.
std::string RandomText(std::mt19937& random) {
  // 7 rings the bell, 10 and 13 end the line, and 28 to 31 move the cursor, so a text can change
  // rows or turn back in its middle. 1, 9 and 27 are the shown bytes below 32, and 205 and 219 the
  // ones above 127.
  static const uint8_t kSpecial[] = {7, 10, 13, 28, 29, 30, 31, 1, 9, 27, 205, 219};
  std::string text;
  // One text in four may reach 199 characters, enough to run over more than two rows; the others
  // stop at 29. A length of 0 can come up in both, so empty texts are covered.
  const std::size_t length = random() % (random() % 4 == 0 ? 200 : 30);
  for (std::size_t i = 0; i < length; ++i) {
    if (random() % 12 == 0) {
      text += static_cast<char>(kSpecial[random() % sizeof kSpecial]);
    } else {
      // 32 plus 0 to 94 gives the codes 32 to 126.
      text += static_cast<char>(' ' + random() % 95);
    }
  }
  return text;
}

// Drives two screens through the same random steps. Moves, colours and clears are the same call on
// both; for runs, items and texts the first screen gets one bulk call and the second the same
// characters singly. State carries over from step to step, so a bulk write meets whatever cursor
// position, pending line end and colours the steps before it left.
TEST(ScreenRunsTest, BulkWritesMatchCharacterByCharacter) {
  // The fixed seed repeats the same steps on each run, so the step number in a failure message can
  // be reached again.
  std::mt19937 random(4242);
  Screen bulk;
  Screen single;
  for (int step = 0; step < 20000; ++step) {
    // The values 5, 6 and 7 fall to the default branch, which makes raw texts three steps in
    // eight.
    switch (random() % 8) {
      case 0: {  // anywhere, row 25 and column 80 included
        const int row = 1 + static_cast<int>(random() % 25);
        // Column 80 is favoured because one more character there fills the row and leaves the line
        // end pending, the state in which bulk and single writes could most easily part.
        const int column = random() % 3 == 0 ? 80 : 1 + static_cast<int>(random() % 80);
        bulk.MoveCursor(row, column);
        single.MoveCursor(row, column);
        break;
      }
      case 1: {
        const int fg = static_cast<int>(random() % 32);
        const int bg = static_cast<int>(random() % 8);
        bulk.SetColor(fg, bg);
        single.SetColor(fg, bg);
        break;
      }
      case 2: {
        // A quarter of the runs repeat a control character that moves the cursor back, so a run
        // cannot be treated as a plain fill. The rest use codes 32 to 231.
        const auto ch =
            static_cast<uint8_t>(random() % 4 == 0 ? kCursorLeft : ' ' + random() % 200);
        // From 0, which must change nothing, to 169, which is two full rows and 9 more.
        const std::size_t count = random() % 170;
        bulk.WriteRun(ch, count);
        for (std::size_t i = 0; i < count; ++i) single.Write(ch);
        break;
      }
      case 3: {
        const std::string text = RandomText(random);
        bulk.WriteItem(text);
        // The fit rule, then the characters.
        const int room = 81 - single.CursorColumn();
        // The room includes the cursor's own cell: at column 69 it is 81 - 69 = 12. The size
        // counts control characters as well as shown ones. At column 1 no line end is made,
        // however long the text is.
        if (!text.empty() && static_cast<int>(text.size()) > room && single.CursorColumn() != 1)
          single.LineEnd();
        for (char c : text) single.Write(static_cast<uint8_t>(c));
        break;
      }
      case 4:
        // With one step in eight coming here, a clear happens about once in 160 steps, which
        // leaves time for many kinds of writes to pile up between two clears.
        if (random() % 20 == 0) {
          bulk.Clear();
          single.Clear();
          // A clear skips the rows still blank from the last one: whatever was
          // written, scrolled or coloured since, rows 1 to 24 are now blanks
          // in the current colours.
          const platform::Cell blank{' ', static_cast<uint8_t>(bulk.Foreground()),
                                     static_cast<uint8_t>(bulk.Background())};
          // Both screens use the same Clear, so a row wrongly skipped would look alike on both and
          // pass the comparison below. This checks against the expected blank itself.
          ASSERT_TRUE(RowsOneTo24Hold(bulk, blank)) << "step " << step;
        }
        break;
      default: {
        const std::string text = RandomText(random);
        bulk.WriteRaw(text);
        for (char c : text) single.Write(static_cast<uint8_t>(c));
        break;
      }
    }
    ExpectSameScreens(bulk, single, "step " + std::to_string(step));
  }
}

// A clear passes over the rows it knows are still blank from the clear
// before; each way of writing a row, or moving rows, must make it blank that
// row again.
struct BetweenClearsCase {
  const char* name;
  // A plain function pointer is enough, as the lambdas in the table capture nothing.
  void (*write)(Screen&);
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const BetweenClearsCase& c, std::ostream* os) {
  *os << c.name;
}

class ScreenClearAfterWrites : public testing::TestWithParam<BetweenClearsCase> {};

// The first clear makes all 24 rows known blanks, the case's write spoils some of them, and the
// second clear must restore them. That clear uses the current colours, so a write that changes
// them has to set 15 on 1 again before it returns.
TEST_P(ScreenClearAfterWrites, BlanksEveryRowWrittenSinceTheLastClear) {
  Screen screen;
  screen.SetColor(15, 1);
  screen.Clear();
  GetParam().write(screen);
  screen.Clear();
  EXPECT_TRUE(RowsOneTo24Hold(screen, platform::Cell{' ', 15, 1}));
}

INSTANTIATE_TEST_SUITE_P(Writes, ScreenClearAfterWrites,
                         testing::Values(BetweenClearsCase{"text",
                                                           [](Screen& s) {
                                                             s.MoveCursor(5, 10);
                                                             s.WriteRaw("text");
                                                           }},
                                         BetweenClearsCase{"one character",
                                                           [](Screen& s) {
                                                             // The last cell of the row, so the write also leaves
                                                             // the cursor past the row's end.
                                                             s.MoveCursor(7, 80);
                                                             s.Write('x');
                                                           }},
                                         BetweenClearsCase{"run",
                                                           [](Screen& s) {
                                                             s.MoveCursor(9, 1);
                                                             s.WriteRun(219, 3);
                                                           }},
                                         BetweenClearsCase{"text onto the next row",
                                                           [](Screen& s) {
                                                             // Columns 78 to 80 take "abc" and row 4 takes "def",
                                                             // so one call must mark two rows as written.
                                                             s.MoveCursor(3, 78);
                                                             s.WriteRaw("abcdef");
                                                           }},
                                         BetweenClearsCase{"blanks in other colours",
                                                           [](Screen& s) {
                                                             // Row 11 still holds nothing but spaces, yet its
                                                             // colours are wrong for the next clear. Judging a
                                                             // row by its characters alone would leave it 14 on
                                                             // 4.
                                                             s.SetColor(14, 4);
                                                             s.MoveCursor(11, 1);
                                                             s.WriteRun(' ', 80);
                                                             s.SetColor(15, 1);
                                                           }},
                                         BetweenClearsCase{"scrolled up",
                                                           [](Screen& s) {
                                                             // The line end on row 24 scrolls, which carries the
                                                             // text to row 23, a row that was not written
                                                             // directly.
                                                             s.MoveCursor(24, 1);
                                                             s.WriteRaw("scrolled");
                                                             s.LineEnd();
                                                           }},
                                         BetweenClearsCase{"cleared in other colours",
                                                           [](Screen& s) {
                                                             // The rows are blank after this clear, but in 2 on
                                                             // 0, so being blank counts only together with the
                                                             // colours it was done in.
                                                             s.SetColor(2, 0);
                                                             s.Clear();
                                                             s.SetColor(15, 1);
                                                           }}),
                         testing_support::ByName());

TEST(ScreenRunsTest, ClearBlanksRowsOneTo24InTheCurrentColours) {
  Screen screen;
  screen.MoveCursor(25, 1);
  screen.WriteRaw("row 25 stays");
  screen.MoveCursor(24, 70);
  screen.SetColor(14, 4);
  // Ten characters from column 70 end in column 79, so row 24 has text in other colours but no
  // line end is pending when the clear comes.
  screen.WriteRaw("0123456789");
  screen.SetColor(15, 1);
  screen.Clear();
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_TRUE(RowsOneTo24Hold(screen, platform::Cell{' ', 15, 1}));
  EXPECT_EQ(screen.RowText(25).substr(0, 12), "row 25 stays");
}

}  // namespace
}  // namespace console
