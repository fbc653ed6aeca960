// Formatted output through number pictures.
#include "console/picture.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "console/reference_format.hpp"
#include "console/screen.hpp"

namespace console {
namespace {

struct PictureCase {
  std::string picture;
  std::vector<PictureValue> values;
  std::string expected;
};

void ExpectAll(const std::vector<PictureCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(FormatPicture(c.picture, c.values), c.expected) << "picture \"" << c.picture << '"';
  }
}

TEST(FormatPictureTest, SpecificationExamples) {
  ExpectAll({
      {"##,###", {1234.5}, " 1,235"},
      {"##", {-12}, "%-12"},
      {"##.#", {0.5}, " 0.5"},
      {"$###,###,###,###  ", {123456792}, "$    123,456,792  "},
      {"$###,###,###,###  ", {static_cast<double>(123456792.0f)}, "$    123,456,792  "},
      {"###,###,###  ", {12000}, "     12,000  "},
      {"\\        \\", {"Vuzavuzed3"}, "Vuzavuzed3"},
      // Food offer row: 32 characters, as the second offer of a
      // row is printed from column 33.
      {"## \\        \\  ##,###,###  ### :",
       {3, "Name", 1000, 150},
       " 3 Name             1,000  150 :"},
  });
}

TEST(FormatPictureTest, HalfUpOnTheExactValue) {
  ExpectAll({
      {"#.##", {0.125}, "0.13"},  // printf would give 0.12
      {"#", {2.5}, "3"},          // printf would give 2
      {"#", {0.5}, "1"},
      {"##", {-2.5}, "-3"},       // away from zero
      {"#.##", {1.005}, "1.00"},  // stored as 1.00499999999999989...
      {"#", {0.49999999999999994}, "0"},
      {"##,###", {1234.4999999}, " 1,234"},
      {"On Treasury   : ##.# %", {12.25}, "On Treasury   : 12.3 %"},
      {"#.########", {static_cast<double>(0.1f)}, "0.10000000"},
      {"#.##########", {static_cast<double>(0.1f)}, "0.1000000015"},
      {"########################", {1e23}, " 99999999999999991611392"},  // 24 positions
  });
}

TEST(FormatPictureTest, CommaFields) {
  ExpectAll({
      {"##,###", {5}, "     5"},
      {"##,###", {0.0}, "     0"},
      {"##,###", {999}, "   999"},
      {"##,###", {-1234}, "-1,234"},
      {"##,###", {12345}, "12,345"},
      {"##,###", {-12345}, "%-12,345"},
      {"##,###", {1234567}, "%1,234,567"},  // 9 positions for a 6-position field
      {"##,###", {999999.5}, "%1,000,000"},
      {"##,###", {12345678}, "%12,345,678"},     // 10 positions: 4 more is the limit
      {"##,###", {123456789}, "%1.234568E+08"},  // 11 positions: exponent form
      {"Your Credit Rating  : #,###.#", {1234.56}, "Your Credit Rating  : 1,234.6"},
      {"Army Personnel  : ####,###", {51234}, "Army Personnel  :   51,234"},
      {"###,###,###  ", {-5}, "         -5  "},
  });
}

TEST(FormatPictureTest, DecimalPointAndLeadingZero) {
  ExpectAll({
      {"#.#", {0.5}, "0.5"},
      {"#.#", {-0.5}, "-.5"},  // no free position for the 0
      {"##.#", {-0.5}, "-0.5"},
      {".##", {0.5}, ".50"},
      {".#", {0.96}, "%1.0"},
      {"Rate .##", {0.25}, "Rate .25"},
      {"##.#", {0.0}, " 0.0"},
      {" Technology Rating : ###.#     Defensive Strength : ###.#",
       {12.34, 100},
       " Technology Rating :  12.3     Defensive Strength : 100.0"},
      {"Current Interest Rate  : ###.# %",
       {7.05},
       "Current Interest Rate  :   7.0 %"},  // 7.0499999...
  });
}

TEST(FormatPictureTest, Overflow) {
  ExpectAll({
      {"##", {100}, "%100"},
      {"##", {123456}, "%123456"},         // 4 more positions: still widened
      {"##", {1234567}, "%1.234567E+06"},  // 5 more: exponent form
      {"##", {-1e20}, "%-1E+20"},
      {"##", {1e300}, "%1E+300"},
      {"##.##", {1e20}, "%1E+20"},
  });
}

TEST(FormatPictureTest, TextFields) {
  ExpectAll({
      {"\\        \\", {"Vuzavuzed35"}, "Vuzavuzed3"},  // cut
      {"\\        \\", {"Ab"}, "Ab        "},           // filled on the right
      {"\\\\", {"xyz"}, "xy"},
      {"[\\ \\]", {""}, "[   ]"},
      {"##  \\       \\   :", {7, "Rome"}, " 7  Rome        :"},
      {"\\x", {}, "\\x"},  // a lone backslash is literal
  });
}

TEST(FormatPictureTest, ValuesAndFieldsInOrder) {
  ExpectAll({
      {"## ", {1, 2, 3}, " 1  2  3 "},  // picture starts again
      {"a## b", {1, 2}, "a 1 ba 2 b"},
      {"## - ##", {5}, " 5 - "},  // stops at the next field
      {"ab ## cd", {}, "ab "},
      {"hello", {1}, "hello"},  // no field: printed once
      {"No. of Volunteer Soldiers  : ##,###       GNP/c  :  $##,###",
       {1500, 2345},
       "No. of Volunteer Soldiers  :  1,500       GNP/c  :  $ 2,345"},
      {"(Weather  : ### %)", {95}, "(Weather  :  95 %)"},
      {"#####  #####  ##,###", {1, 22, 333}, "    1     22     333"},
      {"##.", {5}, " 5."},      // "." without "#" is literal
      {"###, ", {5}, "  5, "},  // trailing comma is literal
  });
}

TEST(FormatPictureTest, BytesAboveAscii) {
  const std::string block(1, static_cast<char>(219));
  const std::string picture = std::string("\\         \\  : ####  ") + block + " ";
  EXPECT_EQ(FormatPicture(picture, {"Name", 42}), "Name         :   42  " + block + " ");
  const std::string picture2 = std::string(" # \\        \\ :####% ") + block;
  EXPECT_EQ(FormatPicture(picture2, {1, "Vuzavuzed3", 50}), " 1 Vuzavuzed3 :  50% " + block);
}

TEST(FormatPictureTest, MismatchedValuesDoNotTrap) {
  ExpectAll({
      {"##", {"12"}, "12"},     // text in a numeric field: its number
      {"\\  \\", {5}, " 5  "},  // number in a text field: its plain text
  });
}

TEST(FormatPictureTest, NonFiniteDoesNotTrap) {
  ExpectAll({
      {"##", {std::numeric_limits<double>::infinity()}, "%Inf"},
      {"##", {-std::numeric_limits<double>::infinity()}, "%-Inf"},
      {"##", {std::numeric_limits<double>::quiet_NaN()}, "%NaN"},
  });
}

TEST(FormatPictureTest, PiecesReadAsTheirJoinedText) {
  const std::string money(kMoneyPicture);
  EXPECT_EQ(FormatPicture(PictureText{"Treasury :", money}, {1234567}),
            FormatPicture("Treasury :" + money, {1234567}));
  // A label ending in "#" or "." joins the field that follows it.
  EXPECT_EQ(FormatPicture(PictureText{"No.", "##"}, {5}), FormatPicture("No.##", {5}));
  EXPECT_EQ(FormatPicture(PictureText{"(", money, ")"}, {5, 6}),
            FormatPicture("(" + money + ")", {5, 6}));
}

// Pictures are kept once read; one changed in place, or printed from a
// place another picture used before, is read afresh.
TEST(FormatPictureTest, AChangedPictureIsReadAfresh) {
  char picture[] = "## %";
  Screen screen;
  EXPECT_EQ(FormatPicture(std::string_view(picture), {5}), " 5 %");
  WritePicture(screen, std::string_view(picture), {5});
  picture[1] = '.';  // "#. %": the point is a literal now
  EXPECT_EQ(FormatPicture(std::string_view(picture), {5}), "5. %");
  screen.MoveCursor(2, 1);
  WritePicture(screen, std::string_view(picture), {5});
  EXPECT_EQ(screen.RowText(1).substr(0, 4), " 5 %");
  EXPECT_EQ(screen.RowText(2).substr(0, 4), "5. %");
}

// Far more distinct pictures than the table of read pictures holds.
TEST(FormatPictureTest, ManyDistinctPictures) {
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 600; ++i) {
      const std::string picture =
          "P" + std::to_string(i) + " #" + std::string(static_cast<std::size_t>(i % 7), '#') + ".#";
      ASSERT_EQ(FormatPicture(picture, {i + 0.25}), reference::FormatPicture(picture, {i + 0.25}))
          << picture;
    }
  }
}

// Each thread keeps its own pictures: games may run side by side.
TEST(FormatPictureTest, ThreadsFormatSideBySide) {
  const std::vector<std::string> pictures = {
      std::string(kMoneyPicture), "On Treasury   : ##.# %",
      "## \\        \\  ##,###,###  ### :", "#####  #####  ##,###"};
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < 2000; ++n) {
        const std::string& picture = pictures[static_cast<std::size_t>((n + t) % 4)];
        const double value = n * 1234.5 + t;
        if (FormatPicture(picture, {value, "Name", value, value}) !=
            reference::FormatPicture(picture, {value, "Name", value, value}))
          ++mismatches[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace console
