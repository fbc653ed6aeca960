// The saved game's text: its layout, the round trip, and the files the
// reader must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/numbers.hpp"
#include "persistence/persistence.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;
using persistence::ReadSavedGame;
using persistence::SavedGameText;
using testing_support::TestGame;

using Lines = std::vector<std::string>;

Lines SplitLines(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

std::string JoinLines(const Lines& lines, const std::string& lineEnd = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

// File line of a country's name and of one of its cells (country from 1).
std::size_t NameLine(int country) {
  return 2 + 32 * static_cast<std::size_t>(country - 1);
}
std::size_t CellLine(int country, game::CountryField field) {
  return NameLine(country) + 1 + static_cast<std::size_t>(field);
}

// Replaces one of the fifteen numbers of line 2 (position from 1).
void SetSetting(Lines& lines, int position, const std::string& value) {
  std::istringstream in(lines[1]);
  std::vector<std::string> items;
  for (std::string item; in >> item;) items.push_back(item);
  items[static_cast<std::size_t>(position - 1)] = value;
  lines[1].clear();
  for (const std::string& item : items) lines[1] += (item[0] == '-' ? item : " " + item) + " ";
}

// A game as the start-up leaves it before LoadGame: tables for nine countries.
struct LoadTarget {
  LoadTarget() {
    game.state.CountryCount = 9;
    game.continuity.RestoringSavedGame = true;
    game::CreateTables(game);
  }
  platform::ScriptedPlatform platform;
  game::Game game{platform};
};

void ExpectSameGame(const game::Game& expected, const game::Game& actual) {
  const game::GameState& e = expected.state;
  const game::GameState& a = actual.state;
  EXPECT_EQ(e.Year, a.Year);
  EXPECT_EQ(e.WeatherQuality, a.WeatherQuality);
  EXPECT_EQ(e.BaseInterestRate, a.BaseInterestRate);
  EXPECT_EQ(e.HumanCount, a.HumanCount);
  EXPECT_EQ(e.ComputerCount, a.ComputerCount);
  EXPECT_EQ(e.CountryCount, a.CountryCount);
  EXPECT_EQ(e.SubsidiesOption, a.SubsidiesOption);
  EXPECT_EQ(e.WorldFoodPrice, a.WorldFoodPrice);
  EXPECT_EQ(e.SinglePageBattleOption, a.SinglePageBattleOption);
  EXPECT_EQ(expected.continuity.LastTurnStrategy, actual.continuity.LastTurnStrategy);
  EXPECT_EQ(expected.continuity.Reserved, actual.continuity.Reserved);
  const int count = game::CountryCountOf(expected);
  for (int row = 1; row <= count; ++row) {
    const auto r = static_cast<std::size_t>(row);
    EXPECT_EQ(expected.CountryNames[r], actual.CountryNames[r]) << "row " << row;
    for (std::size_t col = 0; col <= game::kFieldCount; ++col)
      EXPECT_EQ(expected.table.cells[r][col], actual.table.cells[r][col])
          << "row " << row << " column " << col;
  }
}

class SavedGameTextTest : public ::testing::Test {
 protected:
  // A game with every kind of setting away from its default.
  SavedGameTextTest() : t(2, 1) {
    game::GameState& s = t.game.state;
    s.Year = 4;
    s.WeatherQuality = 77;
    s.BaseInterestRate = 11;
    s.SubsidiesOption = 1;
    s.WorldFoodPrice = 123;
    s.SinglePageBattleOption = 1;
    s.DoubleCheckOption = 1;
    t.game.continuity.LastTurnStrategy = -1;
    t.game.continuity.Reserved = {5, 6, 7, 8};
  }
  std::string Text() { return SavedGameText(t.game); }
  TestGame t;
};

TEST_F(SavedGameTextTest, LayoutOfAThreeCountryFile) {
  const std::string text = Text();
  const Lines lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 98u);
  EXPECT_EQ(text.substr(0, 10), " 123456 \r\n");
  EXPECT_EQ(lines[1], " 4  77  11  2  1  3  1  123 -1  1  5  77  6  7  8 ");
  EXPECT_EQ(lines[NameLine(1)], "Alpha");
  EXPECT_EQ(lines[CellLine(1, Eliminated)], " 0 ");
  EXPECT_EQ(lines[CellLine(1, Treasury)], " 100000000 ");
  EXPECT_EQ(lines[CellLine(1, LoanInterestRate)], " 20 ");
  EXPECT_EQ(lines[NameLine(3)], "Charlie");
  EXPECT_EQ(lines[CellLine(3, Strategy)], " 0 ");
  EXPECT_EQ(lines.back(), " 0 ");
}

TEST_F(SavedGameTextTest, TableValuesInTheirDoublePlainForm) {
  t.Cell(2, Loan) = -1234567.25;
  t.Cell(2, FoodRatio) = 0.5;
  t.Cell(2, GnpPerCapita) = 1.0 / 3.0;
  t.Cell(2, NationalAssets) = 1e17;
  const Lines lines = SplitLines(Text());
  EXPECT_EQ(lines[CellLine(2, Loan)], "-1234567.25 ");
  EXPECT_EQ(lines[CellLine(2, FoodRatio)], " .5 ");
  EXPECT_EQ(lines[CellLine(2, GnpPerCapita)], " .3333333333333333 ");
  EXPECT_EQ(lines[CellLine(2, NationalAssets)], " 1D+17 ");
}

TEST_F(SavedGameTextTest, RoundTripRestoresTheSameGame) {
  // Values of up to 16 significant digits, and arbitrary values put through
  // their plain form as the game does, survive exactly.
  const double awkward[] = {1234567890.123456,  -9.876543210987654e-5, 0.1, 1.5e300, -2.5e-300,
                            9007199254740993.0, 123456789012345.6,     7.0};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int row = 1; row <= 3; ++row)
    for (std::size_t col = 0; col <= game::kFieldCount; ++col)
      t.game.table.cells[static_cast<std::size_t>(row)][col] =
          console::NormaliseThroughText(mantissa(random) * std::pow(10.0, exponent(random)));
  for (std::size_t i = 0; i < std::size(awkward); ++i) t.game.table.cells[2][i + 1] = awkward[i];
  for (int row = 1; row <= 3; ++row) {
    t.Cell(row, Eliminated) = row - 1;
    t.Cell(row, Treasury) = std::fabs(t.Cell(row, Treasury));
    t.Cell(row, FoodReserve) = std::fabs(t.Cell(row, FoodReserve));
    t.Cell(row, TechnologyRating) = 199.9;
    t.Cell(row, Strategy) = std::fmod(std::fabs(t.Cell(row, Strategy)), 9) - 2;
  }
  t.game.CountryNames[2] = "";
  t.game.CountryNames[3] = "Vuzavuzed3";

  LoadTarget restored;
  ASSERT_TRUE(ReadSavedGame(Text(), restored.game));
  ExpectSameGame(t.game, restored.game);
  EXPECT_EQ(restored.game.state.DoubleCheckOption, 0);
  EXPECT_EQ(restored.game.CountryNames[0], "World Mrkt");
  for (std::size_t row = 4; row < game::kRows; ++row) {
    EXPECT_EQ(restored.game.CountryNames[row], "");
    for (double cell : restored.game.table.cells[row]) EXPECT_EQ(cell, 0.0);
  }
}

TEST_F(SavedGameTextTest, RestoringASmallerGameEmptiesTheRowsBeyondIt) {
  LoadTarget restored;
  TestGame nine(4, 5);
  ASSERT_TRUE(ReadSavedGame(SavedGameText(nine.game), restored.game));
  ASSERT_TRUE(ReadSavedGame(Text(), restored.game));
  EXPECT_EQ(restored.game.state.CountryCount, 3);
  EXPECT_EQ(restored.game.CountryNames[4], "");
  EXPECT_EQ(restored.game.table(9, Treasury), 0.0);
}

struct Variant {
  const char* name;
  std::function<void(Lines&)> change;
};

// Forms the writer does not produce but that a saved game may take on its way
// (other line ends, other spacing) and the few names and values at the edge.
TEST_F(SavedGameTextTest, AcceptsEquivalentForms) {
  const Variant variants[] = {
      {"LF line ends", [](Lines&) {}},
      {"blanks and a split line 2",
       [](Lines& l) { l[1] = "  4   77  11\r\n 2 1 3  1 123 -1 1 5\n 77 6 7 8   "; }},
      {"exponents in lower case and a plus sign",
       [](Lines& l) {
         l[CellLine(1, Treasury)] = "+1e8";
         l[CellLine(1, Land)] = "1d4";
       }},
      {"a point without decimals", [](Lines& l) { l[CellLine(1, Land)] = "10000."; }},
      {"blank lines at the end",
       [](Lines& l) {
         l.push_back("");
         l.push_back("  ");
       }},
      {"an empty name", [](Lines& l) { l[NameLine(2)] = ""; }},
      {"a name of 80 characters", [](Lines& l) { l[NameLine(2)] = std::string(80, 'N'); }},
      {"a name with blanks", [](Lines& l) { l[NameLine(2)] = " Two  Words "; }},
      {"the highest technology", [](Lines& l) { l[CellLine(1, TechnologyRating)] = "199.99"; }},
      {"a surrendering country", [](Lines& l) { l[CellLine(3, Eliminated)] = " 2 "; }},
      {"a computer country in debt", [](Lines& l) { l[CellLine(3, Treasury)] = "-20338882.2 "; }},
      {"year 32766", [](Lines& l) { SetSetting(l, 1, "32766"); }},
  };
  for (const Variant& variant : variants) {
    Lines lines = SplitLines(Text());
    variant.change(lines);
    LoadTarget restored;
    const bool lf = std::string(variant.name) == "LF line ends";
    EXPECT_TRUE(ReadSavedGame(JoinLines(lines, lf ? "\n" : "\r\n"), restored.game)) << variant.name;
  }
}

TEST_F(SavedGameTextTest, NamesAreReadAsWholeLinesWithControlCharactersMasked) {
  Lines lines = SplitLines(Text());
  lines[NameLine(1)] = "Al\x1b[2Jpha\x07\x7f";
  lines[NameLine(2)] = "\x8e\xe1";  // code page 437 letters stay
  lines[NameLine(3)] = "";
  LoadTarget restored;
  ASSERT_TRUE(ReadSavedGame(JoinLines(lines), restored.game));
  EXPECT_EQ(restored.game.CountryNames[1], "Al?[2Jpha??");
  EXPECT_EQ(restored.game.CountryNames[2], "\x8e\xe1");
  EXPECT_EQ(restored.game.CountryNames[3], "");
}

// Every refused file leaves the game it was read into exactly as it was.
TEST_F(SavedGameTextTest, RefusesWhatItCannotTrust) {
  const Variant variants[] = {
      {"empty file", [](Lines& l) { l.clear(); }},
      {"wrong signature", [](Lines& l) { l[0] = " 123457 "; }},
      {"junk for the signature", [](Lines& l) { l[0] = "IHGAME"; }},
      {"junk in a cell", [](Lines& l) { l[CellLine(2, Land)] = " 12x "; }},
      {"a name where a number belongs", [](Lines& l) { l.erase(l.begin() + 1); }},
      {"a number without digits", [](Lines& l) { l[CellLine(2, Land)] = " -. "; }},
      {"an exponent without digits", [](Lines& l) { l[CellLine(2, Land)] = " 1E "; }},
      {"a tab in a number", [](Lines& l) { l[CellLine(2, Land)] = "\t5"; }},
      {"ends early", [](Lines& l) { l.resize(l.size() - 1); }},
      {"ends in a name", [](Lines& l) { l.resize(NameLine(3) + 1); }},
      {"ends in line 2",
       [](Lines& l) {
         l.resize(1);
         l.push_back(" 4  77 ");
       }},
      {"overflowing double", [](Lines& l) { l[CellLine(1, Land)] = " 1D+999 "; }},
      {"overflowing single", [](Lines& l) { l[CellLine(1, Land)] = "-1E400"; }},
      {"NaN", [](Lines& l) { l[CellLine(1, Land)] = " NaN "; }},
      {"infinity", [](Lines& l) { l[CellLine(1, Land)] = " Inf "; }},
      {"one country",
       [](Lines& l) {
         SetSetting(l, 4, "1");
         SetSetting(l, 5, "0");
         SetSetting(l, 6, "1");
         l.resize(NameLine(2));
       }},
      {"more humans than countries",
       [](Lines& l) {
         SetSetting(l, 4, "4");
         SetSetting(l, 5, "-1");
       }},
      {"negative humans",
       [](Lines& l) {
         SetSetting(l, 4, "-1");
         SetSetting(l, 5, "4");
       }},
      {"counts that do not add up", [](Lines& l) { SetSetting(l, 5, "0"); }},
      {"fractional counts",
       [](Lines& l) {
         SetSetting(l, 4, "1.5");
         SetSetting(l, 5, "1.5");
       }},
      {"negative year", [](Lines& l) { SetSetting(l, 1, "-1"); }},
      {"year 32767", [](Lines& l) { SetSetting(l, 1, "32767"); }},
      {"16-bit value out of range", [](Lines& l) { SetSetting(l, 8, "32768"); }},
      {"fractional 16-bit value", [](Lines& l) { SetSetting(l, 12, "77.5"); }},
      {"line 2 with a sixteenth number", [](Lines& l) { l[1] += " 9 "; }},
      {"Eliminated 3", [](Lines& l) { l[CellLine(3, Eliminated)] = " 3 "; }},
      {"Eliminated .5", [](Lines& l) { l[CellLine(3, Eliminated)] = " .5 "; }},
      {"negative treasury of a human country", [](Lines& l) { l[CellLine(2, Treasury)] = "-1 "; }},
      {"negative food reserve", [](Lines& l) { l[CellLine(2, FoodReserve)] = "-.5 "; }},
      {"technology 200", [](Lines& l) { l[CellLine(1, TechnologyRating)] = " 200 "; }},
      {"a strategy no game reaches", [](Lines& l) { l[CellLine(3, Strategy)] = " 1D+300 "; }},
      {"a strategy below -2", [](Lines& l) { l[CellLine(3, Strategy)] = "-3 "; }},
      {"a name of 81 characters", [](Lines& l) { l[NameLine(3)] = std::string(81, 'N'); }},
      {"a second number on a value line", [](Lines& l) { l.back() += " 1 "; }},
      {"text after the last country", [](Lines& l) { l.push_back("Delta"); }},
  };
  for (const Variant& variant : variants) {
    Lines lines = SplitLines(Text());
    variant.change(lines);
    TestGame target(2, 0);
    target.game.state.Year = 9;
    target.game.state.DoubleCheckOption = 1;
    const std::string before = SavedGameText(target.game);
    EXPECT_FALSE(ReadSavedGame(JoinLines(lines), target.game)) << variant.name;
    EXPECT_EQ(SavedGameText(target.game), before) << variant.name;
    EXPECT_EQ(target.game.state.DoubleCheckOption, 1) << variant.name;
  }
}

TEST_F(SavedGameTextTest, RefusesCountsBeyondTheTables) {
  // Ten countries, each with a complete block, so that only the count is wrong.
  TestGame nine(4, 5);
  Lines lines = SplitLines(SavedGameText(nine.game));
  lines.insert(lines.end(), lines.end() - 32, lines.end());
  SetSetting(lines, 5, "6");
  SetSetting(lines, 6, "10");
  LoadTarget restored;
  EXPECT_FALSE(ReadSavedGame(JoinLines(lines), restored.game));
}

TEST_F(SavedGameTextTest, RefusesAFileLargerThanAnySavedGame) {
  std::string text = Text();
  LoadTarget restored;
  text.append((std::size_t{1} << 20) - text.size(), '\n');
  EXPECT_TRUE(ReadSavedGame(text, restored.game));
  text += '\n';
  EXPECT_FALSE(ReadSavedGame(text, restored.game));
}

TEST_F(SavedGameTextTest, NonFiniteValuesAreNeverWritten) {
  t.Cell(1, Land) = std::nan("");
  t.Cell(2, Land) = -HUGE_VAL;
  t.game.continuity.LastTurnStrategy = 1e9;
  const Lines lines = SplitLines(Text());
  EXPECT_EQ(lines[CellLine(1, Land)], " 0 ");
  EXPECT_EQ(lines[CellLine(2, Land)], " 0 ");
  LoadTarget restored;
  EXPECT_TRUE(ReadSavedGame(JoinLines(lines), restored.game));
  EXPECT_EQ(restored.game.continuity.LastTurnStrategy, 32767);
}

}  // namespace
