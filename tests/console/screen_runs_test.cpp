// The screen model's bulk writes against its one-character write: a text,
// a run of one character and an item must leave every cell, the cursor and
// the bell count exactly as writing their characters one by one does.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "console/screen.hpp"

namespace console {
namespace {

void ExpectSameScreens(Screen& bulk, Screen& single, const std::string& what) {
  ASSERT_EQ(bulk.CursorRow(), single.CursorRow()) << what;
  ASSERT_EQ(bulk.CursorColumn(), single.CursorColumn()) << what;
  ASSERT_EQ(bulk.TakeBells(), single.TakeBells()) << what;
  for (int row = 1; row <= platform::kRows; ++row)
    for (int column = 1; column <= platform::kColumns; ++column)
      ASSERT_EQ(bulk.CellAt(row, column), single.CellAt(row, column))
          << what << " at row " << row << ", column " << column;
}

// Texts of shown characters (codes 128 and above among them) with now and
// then a control character, a byte below 32 that is shown, or a long run.
std::string RandomText(std::mt19937& random) {
  static const uint8_t kSpecial[] = {7, 10, 13, 28, 29, 30, 31, 1, 9, 27, 205, 219};
  std::string text;
  const std::size_t length = random() % (random() % 4 == 0 ? 200 : 30);
  for (std::size_t i = 0; i < length; ++i) {
    if (random() % 12 == 0) {
      text += static_cast<char>(kSpecial[random() % sizeof kSpecial]);
    } else {
      text += static_cast<char>(' ' + random() % 95);
    }
  }
  return text;
}

TEST(ScreenRunsTest, BulkWritesMatchCharacterByCharacter) {
  std::mt19937 random(4242);
  Screen bulk;
  Screen single;
  for (int step = 0; step < 20000; ++step) {
    switch (random() % 8) {
      case 0: {  // anywhere, row 25 and column 80 included
        const int row = 1 + static_cast<int>(random() % 25);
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
        const auto ch =
            static_cast<uint8_t>(random() % 4 == 0 ? kCursorLeft : ' ' + random() % 200);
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
        if (!text.empty() && static_cast<int>(text.size()) > room && single.CursorColumn() != 1)
          single.LineEnd();
        for (char c : text) single.Write(static_cast<uint8_t>(c));
        break;
      }
      case 4:
        if (random() % 20 == 0) {
          bulk.Clear();
          single.Clear();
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

TEST(ScreenRunsTest, ClearBlanksRowsOneTo24InTheCurrentColours) {
  Screen screen;
  screen.MoveCursor(25, 1);
  screen.WriteRaw("row 25 stays");
  screen.MoveCursor(24, 70);
  screen.SetColor(14, 4);
  screen.WriteRaw("0123456789");
  screen.SetColor(15, 1);
  screen.Clear();
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen.CellAt(row, column), (platform::Cell{' ', 15, 1})) << row << ", " << column;
    }
  }
  EXPECT_EQ(screen.RowText(25).substr(0, 12), "row 25 stays");
}

}  // namespace
}  // namespace console
