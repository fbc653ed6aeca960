// How IBM colours are drawn, with colours and without.
#include "terminal/terminal_colors.hpp"

#include <gtest/gtest.h>

#include <set>

namespace platform {
namespace {

// Checks how IBM text colours become terminal styles. Tables pair a foreground and background with
// the expected style, and a loop passes each pair to StyleForCell or, for terminals without
// colours, to MonochromeStyle and compares the fields. The last two tests drive ColorPairs, which
// numbers combinations of colours and reports through its last argument whether the number was
// newly given.
struct StyleCase {
  uint8_t fg, bg;
  int colors;
  TerminalStyle style;
};

// Colour numbers in ANSI order, which curses uses: red is 1 and blue 4, where IBM has blue 1 and
// red 4. kBright is an offset added to one of the eight, so kRed + kBright is 9.
constexpr int kBlack = 0, kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kMagenta = 5, kCyan = 6,
              kWhite = 7, kBright = 8;

// Foreground 30 is 16 + 14: the 16 means blink, and 14 is bright yellow, 3 + 8 = 11 with 256
// colours. With 8 colours, 31 gives white 7 with both bold and blink.
TEST(TerminalColors, IbmPaletteMapsToCursesColors) {
  const StyleCase cases[] = {
      // IBM order is not the ANSI order.
      {0, 1, 256, {kBlack, kBlue}},
      {1, 0, 256, {kBlue, kBlack}},
      {2, 1, 256, {kGreen, kBlue}},
      {3, 1, 256, {kCyan, kBlue}},
      {4, 1, 256, {kRed, kBlue}},
      {5, 1, 256, {kMagenta, kBlue}},
      {6, 1, 256, {kYellow, kBlue}},  // brown is dark yellow
      {7, 1, 256, {kWhite, kBlue}},
      // Bright foregrounds: colours 8-15 where the terminal has them, bold otherwise.
      {8, 1, 16, {kBlack + kBright, kBlue}},
      {12, 1, 256, {kRed + kBright, kBlue}},
      {14, 1, 256, {kYellow + kBright, kBlue}},
      {15, 1, 256, {kWhite + kBright, kBlue}},
      {15, 1, 8, {kWhite, kBlue, true}},
      {9, 1, 8, {kBlue, kBlue, true}},
      // Foreground 16 and above blinks.
      {30, 1, 256, {kYellow + kBright, kBlue, false, true}},
      {20, 1, 256, {kRed, kBlue, false, true}},
      {31, 1, 8, {kWhite, kBlue, true, true}},
      // Backgrounds in IBM order too.
      {15, 2, 256, {kWhite + kBright, kGreen}},
      {15, 3, 256, {kWhite + kBright, kCyan}},
      {15, 4, 256, {kWhite + kBright, kRed}},
      {15, 6, 256, {kWhite + kBright, kYellow}},
      {15, 7, 256, {kWhite + kBright, kWhite}},
  };
  for (const StyleCase& c : cases) {
    // The casts print numbers; a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << int(c.fg) << " on " << int(c.bg) << ", " << c.colors);
    const TerminalStyle style = StyleForCell(c.fg, c.bg, c.colors);
    EXPECT_EQ(style.foreground, c.style.foreground);
    EXPECT_EQ(style.background, c.style.background);
    EXPECT_EQ(style.bold, c.style.bold);
    EXPECT_EQ(style.blink, c.style.blink);
    EXPECT_FALSE(style.underline || style.reverse);
  }
}

struct MonochromeCase {
  uint8_t fg, bg;
  bool bold, blink, underline, reverse;
};

// Foreground 20 is 16 + 4, so it blinks and is underlined as a dark colour. 31 is 16 + 15 and only
// blinks, because 15 is the normal text and gets no bold.
TEST(TerminalColors, WithoutColoursMeaningIsCarriedByAttributes) {
  const MonochromeCase cases[] = {
      // The normal text and the blanks around the screen are plain.
      {15, 1, false, false, false, false},
      {7, 0, false, false, false, false},
      {7, 1, false, false, false, false},
      // Highlights: bright colours bold, dark ones underlined, blinking kept.
      {10, 1, true, false, false, false},
      {11, 1, true, false, false, false},
      {12, 1, true, false, false, false},
      {13, 1, true, false, false, false},
      {14, 1, true, false, false, false},
      {4, 1, false, false, true, false},
      {2, 1, false, false, true, false},
      {30, 1, true, true, false, false},
      {26, 1, true, true, false, false},
      {20, 1, false, true, true, false},
      {31, 1, false, true, false, false},
      // A background that is not the game's blue stands out reversed.
      {15, 4, false, false, false, true},
      {0, 7, false, false, false, true},
  };
  for (const MonochromeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.fg) << " on " << int(c.bg));
    const TerminalStyle style = MonochromeStyle(c.fg, c.bg);
    EXPECT_EQ(style.bold, c.bold);
    EXPECT_EQ(style.blink, c.blink);
    EXPECT_EQ(style.underline, c.underline);
    EXPECT_EQ(style.reverse, c.reverse);
  }
}

// The 16 x 8 = 128 combinations fit into pairs 1 to 255, so none has to share. Pair 0 is the
// terminal's default pair in curses and cannot be freely defined.
TEST(TerminalColors, PairsAreHandedOutOnceAndNeverPairZero) {
  ColorPairs pairs(256);
  std::set<int> seen;
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      bool fresh = false;
      const int pair = pairs.Pair(fg, bg, fresh);
      EXPECT_TRUE(fresh);
      EXPECT_GE(pair, 1);
      EXPECT_TRUE(seen.insert(pair).second);
      EXPECT_EQ(pairs.Pair(fg, bg, fresh), pair);
      EXPECT_FALSE(fresh);
    }
  }
}

TEST(TerminalColors, RunningOutOfPairsReusesPairOne) {
  ColorPairs pairs(3);  // pairs 1 and 2 usable
  bool fresh = false;
  EXPECT_EQ(pairs.Pair(kWhite, kBlue, fresh), 1);
  EXPECT_EQ(pairs.Pair(kRed, kBlue, fresh), 2);
  // The third combination finds no number left. It shares pair 1 and is not reported as fresh, so
  // pair 1 keeps its first colours and the text already drawn with it does not change.
  EXPECT_EQ(pairs.Pair(kGreen, kBlue, fresh), 1);
  EXPECT_FALSE(fresh);
  EXPECT_EQ(pairs.Pair(kRed, kBlue, fresh), 2);
}

}  // namespace
}  // namespace platform
