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
#include "support/restored_game.hpp"
#include "support/round_trip.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;
using persistence::ReadSavedGame;
using persistence::SavedGameText;
using testing_support::ExpectSameGame;
using testing_support::LoadTarget;
using testing_support::TestGame;

using Lines = std::vector<std::string>;

// Cuts at CRLF only, so a lone LF stays inside its line and later shows up as a mismatch. Text
// after the last CRLF is not returned but reported as a test failure, since the writer must end
// every line. "a\r\nb\r\n" gives two lines, and start ends at 6, the size of the text.
Lines SplitLines(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

// The inverse of SplitLines for the default line end: every line gets one, the last included, and
// no lines at all give an empty text. Tests pass "\n" to produce a file with other line ends.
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

// The fifteen numbers of line 2.
std::vector<std::string> Settings(const Lines& lines) {
  std::istringstream in(lines[1]);
  std::vector<std::string> items;
  for (std::string item; in >> item;) items.push_back(item);
  return items;
}

// Replaces one of the fifteen numbers of line 2 (position from 1).
void SetSetting(Lines& lines, int position, const std::string& value) {
  std::vector<std::string> items = Settings(lines);
  items[static_cast<std::size_t>(position - 1)] = value;
  lines[1].clear();
  // Rebuilds the line in the writer's own spacing: a blank or a minus sign in front and a blank
  // behind, so 123, -1 and 1 become " 123 -1  1 ". A changed setting is then the only difference
  // from what the writer gave.
  for (const std::string& item : items) lines[1] += (item[0] == '-' ? item : " " + item) + " ";
}

// One edit to the lines of a valid file. The name goes into the failure message, which is the only
// way to tell which entry of a long list failed.
struct Variant {
  const char* name;
  std::function<void(Lines&)> change;
};

// Tests change t first and then call Text(), or hand the helpers a list of variants, each applied
// to a fresh copy of the same valid file. The game has countries 1 and 2 human and country 3
// computer, and the limits tested below depend on that and on the year 4.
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
  // Written anew on each call, so it shows whatever the test has done to t up to then.
  std::string Text() { return SavedGameText(t.game); }
  // Each variant of this game's file is read into a game of its own.
  void ExpectAccepted(const std::vector<Variant>& variants, const std::string& lineEnd = "\r\n");
  // Each variant is refused and leaves the game it was read into as it was.
  void ExpectRefused(const std::vector<Variant>& variants);
  TestGame t;
};

void SavedGameTextTest::ExpectAccepted(const std::vector<Variant>& variants,
                                       const std::string& lineEnd) {
  for (const Variant& variant : variants) {
    // Split afresh for each variant, so that edits do not add up from one to the next.
    Lines lines = SplitLines(Text());
    variant.change(lines);
    LoadTarget restored;
    // Checks only that the file is taken, not what was read from it; the round trip tests compare
    // the contents.
    EXPECT_TRUE(ReadSavedGame(JoinLines(lines, lineEnd), restored.game)) << variant.name;
  }
}

void SavedGameTextTest::ExpectRefused(const std::vector<Variant>& variants) {
  for (const Variant& variant : variants) {
    Lines lines = SplitLines(Text());
    variant.change(lines);
    // Deliberately unlike the file: two countries instead of three, and year 9 instead of 4. If
    // the reader stored anything before refusing, the text saved afterwards would differ from the
    // one saved before.
    TestGame target(2, 0);
    target.game.state.Year = 9;
    target.game.state.DoubleCheckOption = 1;
    const std::string before = SavedGameText(target.game);
    EXPECT_FALSE(ReadSavedGame(JoinLines(lines), target.game)) << variant.name;
    EXPECT_EQ(SavedGameText(target.game), before) << variant.name;
    // This option is not part of the saved text, so the comparison above cannot notice a change to
    // it.
    EXPECT_EQ(target.game.state.DoubleCheckOption, 1) << variant.name;
  }
}

TEST_F(SavedGameTextTest, LayoutOfAThreeCountryFile) {
  const std::string text = Text();
  const Lines lines = SplitLines(text);
  // 2 + 3 * 32 = 98: two lines for the whole game and a block of 32 for each country.
  ASSERT_EQ(lines.size(), 98u);
  EXPECT_EQ(text.substr(0, 10), " 123456 \r\n");
  // In order: year, weather, base interest rate, human, computer and all countries, subsidies
  // option, world food price, last turn's strategy and single page option. The first reserved
  // value, 5, follows, then 77 once more, then the other reserved values 6, 7 and 8. SetSetting
  // counts these from 1, so the food price is position 8.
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
  // The minus sign takes the place of the leading blank, so positive and negative numbers start in
  // the same column. The lines below add the rest of the form: no 0 before the point, at most 16
  // digits, and D for the exponent.
  EXPECT_EQ(lines[CellLine(2, Loan)], "-1234567.25 ");
  EXPECT_EQ(lines[CellLine(2, FoodRatio)], " .5 ");
  EXPECT_EQ(lines[CellLine(2, GnpPerCapita)], " .3333333333333333 ");
  EXPECT_EQ(lines[CellLine(2, NationalAssets)], " 1D+17 ");
}

TEST_F(SavedGameTextTest, RoundTripRestoresTheSameGame) {
  // Values of up to 16 significant digits, and arbitrary values put through
  // their plain form as the game does, survive exactly.
  std::mt19937_64 random(7);
  // The fixed seed above makes a failure repeatable. A factor from 1 to 1.1 leaves the values
  // within what the reader accepts: it never lowers one towards a lower limit, and a loan interest
  // rate of 20 stays at 22 or below, where 42 would be refused.
  std::uniform_real_distribution<double> factor(1, 1.1);
  // Columns that must hold whole numbers, such as Land, ArmyUnits and the tax rates, are left out
  // of the list, because the reader refuses a fraction in them.
  for (int row = 1; row <= 3; ++row)
    for (game::CountryField field :
         {Treasury, LoanInterestRate, Population, Soldiers, TreasuryInterestRate, GnpPerCapita,
          NationalAssets, DefenseIndustry, AgricultureIndustry, OtherIndustry, FoodReserve,
          ServicesQuality, FoodRatio, CreditRating, TechnologyRating, DefensiveStrength})
      t.Cell(row, field) = console::NormaliseThroughText(t.Cell(row, field) * factor(random));
  t.Cell(3, Treasury) = -9.876543210987654e-5;  // a computer country may be in debt
  t.Cell(2, Loan) = 1.5e300;
  // This value and the next have exactly 16 significant digits, the most that the text carries.
  t.Cell(2, Population) = 1234567890.123456;
  t.Cell(2, Soldiers) = 123456789012345.6;
  t.Cell(2, FoodOfferPrice) = 7.0;
  // 2^53 + 1 has no double of its own; the literal becomes 9007199254740992, which has 16 digits
  // and so survives.
  t.Cell(2, NationalAssets) = 9007199254740993.0;
  t.Cell(2, FoodReserve) = 2.5e-300;
  t.Cell(2, FoodRatio) = 0.1;
  // Together with the next line this covers both marks other than 0. Country 2 must keep its 0,
  // because a file with no country left in the game is refused.
  t.Cell(1, Eliminated) = 1;
  t.Cell(3, Eliminated) = 2;
  t.Cell(3, Strategy) = 7;
  t.game.CountryNames[2] = "";
  t.game.CountryNames[3] = "Vuzavuzed3";

  LoadTarget restored;
  ASSERT_TRUE(ReadSavedGame(Text(), restored.game));
  ExpectSameGame(t.game, restored.game);
  // The option was 1 in the saved game. The file does not carry it, so the restored game has 0.
  EXPECT_EQ(restored.game.state.DoubleCheckOption, 0);
  // Row 0 has no block in the file, yet its name must be there after reading. The file's countries
  // fill rows 1 to 3, and the rows from 4 on must be empty.
  EXPECT_EQ(restored.game.CountryNames[0], "World Mrkt");
  for (std::size_t row = 4; row < game::kRows; ++row) {
    EXPECT_EQ(restored.game.CountryNames[row], "");
    for (double cell : restored.game.table.cells[row]) EXPECT_EQ(cell, 0.0);
  }
}

// The check that the fuzzer applies to every game the reader accepts.
TEST_F(SavedGameTextTest, RoundTripCheckHoldsAtAPowerOfTenAndCatchesRealFaults) {
  // Just above 10^23: saved as 1D+23, which reads back as the double below,
  // saved in its turn as 9.999999999999999D+22.
  t.Cell(2, NationalAssets) = std::nextafter(1e23, 1e24);
  const std::string first = Text();
  LoadTarget once;
  ASSERT_TRUE(ReadSavedGame(first, once.game));
  // These two assertions make sure the value really behaves as described. The first and second
  // saves differ although nothing is wrong, so the check must not simply demand equal texts. From
  // the second save on the text is stable, because 9.999999999999999D+22 reads back as the same
  // double.
  ASSERT_EQ(SplitLines(first)[CellLine(2, NationalAssets)], " 1D+23 ");
  ASSERT_EQ(SplitLines(SavedGameText(once.game))[CellLine(2, NationalAssets)],
            " 9.999999999999999D+22 ");
  EXPECT_EQ(testing_support::RoundTripFault(t.game), "");

  // Writers and readers that lose something on the way.
  using testing_support::SavedGameFormat;
  // Turns an edit of the lines into a writer: save properly, change, join again. The edit is
  // captured by value because the returned function outlives this call.
  const auto savedWith = [](std::function<void(Lines&)> change) {
    return [change](const game::Game& g) {
      Lines lines = SplitLines(SavedGameText(g));
      change(lines);
      return JoinLines(lines);
    };
  };
  // Counts the calls of the third case's writer, which captures it by reference. It must be
  // declared before the cases and set back to 0 before each run.
  int saves = 0;
  // Each case replaces either the writer or the reader and names the exact fault expected, so the
  // check must find the right country and column and not merely fail.
  const struct {
    const char* name;
    SavedGameFormat format;
    const char* fault;
  } cases[] = {
      {"a cell written to 15 digits",
       {.save = savedWith([](Lines& l) { l[CellLine(2, GnpPerCapita)] = " 1.33333333333333 "; })},
       "the first save changes country 2, column 10"},
      {"a name read without its last letter",
       {.read =
            [](std::string_view text, game::Game& g) {
              // The name is shortened after reading, when it is "Charlie"; pop_back needs a name
              // that is not empty.
              const bool read = ReadSavedGame(text, g);
              g.CountryNames[3].pop_back();
              return read;
            }},
       "the first save changes country 3's name"},
      {"a writer that moves the base rate on its third save",
       {.save =
            [&saves](const game::Game& g) {
              Lines lines = SplitLines(SavedGameText(g));
              // The counter is 2 on the third call. The first two saves are left alone, so only
              // the comparison of the third save with the second can find this fault.
              if (saves++ == 2) SetSetting(lines, 3, "9");
              return JoinLines(lines);
            }},
       "the second save is not written again the same"},
  };
  // The proper writer gives 4/3 as 1.333333333333333, already a little off the double. The first
  // case drops one more digit, so the check has to let the first loss pass and report the second.
  t.Cell(2, GnpPerCapita) = 4.0 / 3;
  for (const auto& c : cases) {
    saves = 0;
    EXPECT_EQ(testing_support::RoundTripFault(t.game, c.format), c.fault) << c.name;
  }
}

TEST_F(SavedGameTextTest, RestoringASmallerGameEmptiesTheRowsBeyondIt) {
  LoadTarget restored;
  TestGame nine(4, 5);
  // Fills rows 1 to 9 first. Without that, rows 4 to 9 would be empty anyway and the test would
  // prove nothing about the second read.
  ASSERT_TRUE(ReadSavedGame(SavedGameText(nine.game), restored.game));
  ASSERT_TRUE(ReadSavedGame(Text(), restored.game));
  EXPECT_EQ(restored.game.state.CountryCount, 3);
  EXPECT_EQ(restored.game.CountryNames[4], "");
  EXPECT_EQ(restored.game.table(9, Treasury), 0.0);
}

// Forms the writer does not produce but that a saved game may take on its way
// (other line ends, other spacing) and the few names and values at the edge.
TEST_F(SavedGameTextTest, AcceptsEquivalentForms) {
  const std::vector<Variant> variants = {
      {"LF line ends", [](Lines&) {}},
      {"blanks and a split line 2",
       [](Lines& l) { l[1] = "  4   77  11\r\n 2 1 3  1 123 -1 1 5\n 77 6 7 8   "; }},
      {"exponents in lower case and a plus sign",
       [](Lines& l) {
         // Both E and D in either case mark an exponent: +1e8 is 100000000 and 1d4 is 10000.
         l[CellLine(1, Treasury)] = "+1e8";
         l[CellLine(1, Land)] = "1d4";
       }},
      {"a point without decimals", [](Lines& l) { l[CellLine(1, Land)] = "10000."; }},
      {"blank lines at the end",
       [](Lines& l) {
         // Only blank lines may follow the last cell; RefusesWhatItCannotTrust adds "Delta" there
         // and expects a refusal.
         l.push_back("");
         l.push_back("  ");
       }},
      {"an empty name", [](Lines& l) { l[NameLine(2)] = ""; }},
      {"a name of 80 characters", [](Lines& l) { l[NameLine(2)] = std::string(80, 'N'); }},
      {"a name with blanks", [](Lines& l) { l[NameLine(2)] = " Two  Words "; }},
  };
  // This is the call that really joins the lines with LF; the list below is joined with CRLF.
  ExpectAccepted({{"LF line ends", [](Lines&) {}}}, "\n");
  ExpectAccepted(variants);
}

// A cell of the file, by country (from 1) and column.
std::function<void(Lines&)> SetCell(int country, game::CountryField field, std::string value) {
  // Captures by value, since the function returned is run long after the arguments are gone.
  return [=](Lines& l) { l[CellLine(country, field)] = value; };
}

// Values at the edges of what games reach; countries 1 and 2 are human,
// country 3 is a computer country, the year is 4.
TEST_F(SavedGameTextTest, AcceptsEveryValueGamesProduce) {
  // Some entries are limits as the text rounds them. The largest single is 3.4028234663852886E+38,
  // which 16 digits turn into 3.402823466385289D+38, slightly more. A reader comparing with the
  // exact limit would refuse a file that the game itself had saved.
  ExpectAccepted({
      {"population on the destruction line, as the file rounds a value just above it",
       SetCell(1, Population, " 100000 ")},
      {"a computer country 13,000 years into a game",
       [](Lines& l) {
         // Soldiers exceed the population here, so the reader must not tie one to the other.
         l[CellLine(3, Population)] = " 4.339829771347235D+18 ";
         l[CellLine(3, Soldiers)] = " 1.748222089112574D+19 ";
         l[CellLine(3, ArmyUnits)] = " 54010000000000000 ";
         l[CellLine(3, SoldiersDrafted)] = " 54247900000000000 ";
         l[CellLine(3, Loan)] = " 1.013549688484155D+306 ";
         l[CellLine(3, NationalAssets)] = " 5.04094D+21 ";
         l[CellLine(3, DefensiveStrength)] = " 240124000 ";
         l[CellLine(3, CreditRating)] = " 40372.9 ";
       }},
      {"the least land", SetCell(2, Land, " 501 ")},
      {"a treasury after a loan at the credit limit", SetCell(1, Treasury, " 1.04D+36 ")},
      {"a treasury held at the largest single-precision amount",
       SetCell(1, Treasury, " 3.402823466385289D+38 ")},
      {"a computer country paid for its food by such a treasury",
       SetCell(3, Treasury, " 3.402823466385289D+38 ")},
      {"industries after 130 subsidies of 99,999,999,999",
       [](Lines& l) {
         l[CellLine(1, DefenseIndustry)] = " 1048 ";
         l[CellLine(1, AgricultureIndustry)] = " 743 ";
         l[CellLine(1, OtherIndustry)] = " 805 ";
       }},
      {"an industry subsidised with a whole treasury of the largest single",
       SetCell(1, AgricultureIndustry, " 6.4D+9 ")},
      {"services after the largest spending typed in", SetCell(1, ServicesQuality, " 4472 ")},
      {"a GNP per head grown by such industries", SetCell(1, GnpPerCapita, " 12000000 ")},
      {"the army paid a whole treasury of the largest single",
       SetCell(3, ArmyEfficiency, " 60000000000 ")},
      {"a loan held at the largest loan", SetCell(1, Loan, " 4D+306 ")},

      {"all land in the hands of one country",
       [](Lines& l) {
         // The three areas add up to 30000. Country 1 may hold 28998 here, yet 10001 is refused
         // when the others keep their land, so the limit is on the sum. 501 is the least a country
         // in the game may have, as 500 is refused.
         l[CellLine(1, Land)] = " 28998 ";
         l[CellLine(2, Land)] = " 501 ";
         l[CellLine(3, Land)] = " 501 ";
       }},
      {"the least food ratio", SetCell(1, FoodRatio, " .1 ")},
      {"no government services", SetCell(1, ServicesQuality, " 0 ")},
      {"no army at all",
       [](Lines& l) {
         // Soldiers and units go to 0 together, because units without soldiers to man them are
         // refused.
         l[CellLine(1, Soldiers)] = " 0 ";
         l[CellLine(1, ArmyUnits)] = " 0 ";
         l[CellLine(1, ArmyEfficiency)] = " 0 ";
       }},
      {"every unit manned by exactly its soldiers",
       [](Lines& l) {
         // 49500 / 1000 = 49.5 soldiers a unit, which equals 200 - 150.5. The comparison must
         // allow equality and work with fractions.
         l[CellLine(1, TechnologyRating)] = " 150.5 ";
         l[CellLine(1, ArmyUnits)] = " 1000 ";
         l[CellLine(1, Soldiers)] = " 49500 ";
       }},
      {"the highest technology", SetCell(1, TechnologyRating, " 190 ")},
      {"tax rates from 0 to 60",
       [](Lines& l) {
         l[CellLine(1, CorporateTaxRate)] = " 0 ";
         l[CellLine(1, IncomeTaxRate)] = " 60 ";
       }},
      {"a computer's import duty after years of surplus", SetCell(3, ImportDutyRate, "-31 ")},
      {"a computer's import duty after loan and surplus years in turn",
       SetCell(3, ImportDutyRate, "-39 ")},
      {"the strategies a set-up gives",
       [](Lines& l) {
         // With one human and two computers the sum stays 3, but country 2 becomes a computer
         // country. Only then may its strategy be negative: for a human country the cell is a
         // count from 0 to the year.
         SetSetting(l, 4, "1");
         SetSetting(l, 5, "2");
         l[CellLine(2, Strategy)] = "-2 ";
         l[CellLine(3, Strategy)] = " 7 ";
       }},
      {"a human country sent the World Market's army every year", SetCell(1, Strategy, " 4 ")},
      {"no further loan in any year", SetCell(1, LoanLimitYears, " 4 ")},
      {"cancelled credit",
       [](Lines& l) {
         l[CellLine(1, CreditRating)] = " 0 ";
         l[CellLine(1, LoanInterestRate)] = " 0 ";
       }},
      {"the highest loan interest rate", SetCell(1, LoanInterestRate, " 40.28571428571428 ")},
      {"food on offer at the least price",
       [](Lines& l) {
         l[CellLine(3, FoodOfferUnits)] = " 12345 ";
         l[CellLine(3, FoodOfferPrice)] = " 1 ";
       }},
      {"a country that vanished",
       [](Lines& l) {
         // Zeros that are refused for a country in the game are accepted once it is marked as out,
         // so the mark must be known before these cells are judged.
         l[CellLine(1, Eliminated)] = " 1 ";
         l[CellLine(1, Population)] = " 0 ";
         l[CellLine(1, Land)] = " 0 ";
         l[CellLine(1, GnpPerCapita)] = " 0 ";
       }},
      {"one country left at the menu before the winner is declared",
       [](Lines& l) {
         l[CellLine(1, Eliminated)] = " 1 ";
         l[CellLine(3, Eliminated)] = " 1 ";
       }},
      {"the year's draws at their edges",
       [](Lines& l) {
         // Positions 2 and 12 both hold a weather value from 5 to 98. This entry and the next set
         // them to opposite ends, so the reader must not require them to agree. The other ranges
         // are 8 to 11 for the base rate, 1 to 999 for the food price and -2 to 7 for the turn
         // strategy.
         SetSetting(l, 2, "5");
         SetSetting(l, 12, "98");
         SetSetting(l, 3, "8");
         SetSetting(l, 8, "999");
         SetSetting(l, 9, "7");
       }},
      {"the other edges of the year's draws",
       [](Lines& l) {
         SetSetting(l, 2, "98");
         SetSetting(l, 12, "5");
         SetSetting(l, 3, "11");
         SetSetting(l, 8, "1");
         SetSetting(l, 9, "-2");
       }},
      {"a surrendering country", SetCell(3, Eliminated, " 2 ")},
      {"a computer country in debt", SetCell(3, Treasury, "-20338882.2 ")},
      {"a computer country's equipment fund spent to a rounding error below 0",
       SetCell(3, EquipmentFund, "-16777216 ")},
      {"year 32766", [](Lines& l) { SetSetting(l, 1, "32766"); }},
  });
}

// Values no game reaches, each of which the next year would turn into NaN or
// infinity, or which would leave the rules without a way on.
TEST_F(SavedGameTextTest, RefusesValuesNoGameProduces) {
  // Many entries lie just past a value accepted above, such as an import duty of -40 against -39,
  // or a loan of 5D+306 against 4D+306. When a limit moves, both lists have to move with it.
  ExpectRefused({
      {"no people (immigration divides 0 by 0)", SetCell(1, Population, " 0 ")},
      {"minus no people", SetCell(1, Population, "-0 ")},
      {"a denormal population", SetCell(1, Population, " 4.9D-324 ")},
      {"fewer people than the year's end leaves", SetCell(1, Population, " 99999.99 ")},
      {"more people than single precision holds", SetCell(1, Population, " 4D+38 ")},
      {"a treasury beyond single precision", SetCell(1, Treasury, " 4D+38 ")},
      {"a 40-digit treasury", SetCell(3, Treasury, "-1234567890123456789012345678901234567890 ")},
      {"no GNP per head", SetCell(1, GnpPerCapita, " 0 ")},
      {"a GNP per head no economy reaches", SetCell(1, GnpPerCapita, " 1D+300 ")},
      {"no food ratio", SetCell(1, FoodRatio, " 0 ")},
      {"a food ratio below what the end of a turn gives", SetCell(1, FoodRatio, " .05 ")},
      {"negative services", SetCell(1, ServicesQuality, "-3 ")},
      {"services beyond what immigration can take", SetCell(1, ServicesQuality, " 1D+6 ")},
      {"technology below its start", SetCell(1, TechnologyRating, " 99 ")},
      {"no technology", SetCell(1, TechnologyRating, " 0 ")},
      {"no defensive strength", SetCell(1, DefensiveStrength, " 0 ")},
      {"no land", SetCell(1, Land, " 0 ")},
      {"land on the destruction line", SetCell(1, Land, " 500 ")},
      {"a fraction of a square kilometre", SetCell(1, Land, " 600.5 ")},
      {"more land than the countries started with", SetCell(1, Land, " 10001 ")},
      {"an income tax of 32768", SetCell(1, IncomeTaxRate, " 32768 ")},
      {"a tax rate above 60", SetCell(1, CorporateTaxRate, " 61 ")},
      {"a negative tax rate", SetCell(1, SalesTaxRate, "-1 ")},
      {"an import duty the growth rule cannot take", SetCell(3, ImportDutyRate, "-40 ")},
      {"a fractional tax rate", SetCell(1, IncomeTaxRate, " 40.5 ")},
      {"a negative industry", SetCell(1, DefenseIndustry, "-1 ")},
      {"an industry beyond what subsidies and a year of growth reach",
       SetCell(1, AgricultureIndustry, " 1D+61 ")},
      {"a negative efficiency", SetCell(1, ArmyEfficiency, "-1 ")},
      {"a fractional efficiency", SetCell(1, ArmyEfficiency, " 80.5 ")},
      {"a fraction of a unit", SetCell(1, ArmyUnits, " 500.5 ")},
      {"more units than the soldiers can man", SetCell(1, ArmyUnits, " 100000 ")},
      {"negative soldiers", SetCell(1, Soldiers, "-1 ")},
      {"a fraction of a drafted soldier", SetCell(1, SoldiersDrafted, " .5 ")},
      {"a negative loan", SetCell(1, Loan, "-1 ")},
      {"a loan that a year of interest takes past double precision", SetCell(1, Loan, " 5D+306 ")},
      {"a loan interest rate above the report's", SetCell(1, LoanInterestRate, " 42 ")},
      {"a treasury interest rate below 2", SetCell(1, TreasuryInterestRate, " 1 ")},
      {"a human country's negative equipment fund", SetCell(1, EquipmentFund, "-1 ")},
      {"a computer country's equipment fund far below 0", SetCell(3, EquipmentFund, "-1D+30 ")},
      {"negative national assets", SetCell(1, NationalAssets, "-1 ")},
      {"a food reserve the world food price cannot weigh", SetCell(1, FoodReserve, " 1D+301 ")},
      {"food on offer the world food price cannot weigh", SetCell(3, FoodOfferUnits, " 1D+301 ")},
      {"an efficiency no spending reaches", SetCell(1, ArmyEfficiency, " 1D+12 ")},
      {"a defensive strength the rule would square past double precision",
       SetCell(1, DefensiveStrength, " 1D+200 ")},
      {"food on offer for nothing",
       [](Lines& l) {
         // Price 0 is wrong here because food is on offer; the units are set so that the price
         // matters.
         l[CellLine(3, FoodOfferUnits)] = " 5 ";
         l[CellLine(3, FoodOfferPrice)] = " 0 ";
       }},
      {"food on offer above the highest price", SetCell(3, FoodOfferPrice, " 1001 ")},
      {"a negative credit rating", SetCell(1, CreditRating, "-1 ")},
      {"more years without a loan than years played", SetCell(1, LoanLimitYears, " 5 ")},
      {"a human country sent more armies than years played", SetCell(1, Strategy, " 5 ")},
      {"a negative count of armies sent", SetCell(1, Strategy, "-1 ")},
      {"a computer strategy above 7", SetCell(3, Strategy, " 8 ")},
      {"food on offer from a country out of the game",
       [](Lines& l) {
         l[CellLine(3, Eliminated)] = " 1 ";
         l[CellLine(3, FoodOfferUnits)] = " 5 ";
       }},
      {"a country out of the game with a population beyond single precision",
       [](Lines& l) {
         // Being out of the game lifts the lower limits but not this upper one.
         l[CellLine(3, Eliminated)] = " 1 ";
         l[CellLine(3, Population)] = " 1D+39 ";
       }},
      {"no country left in the game",
       [](Lines& l) {
         for (int country = 1; country <= 3; ++country) l[CellLine(country, Eliminated)] = " 1 ";
       }},
      {"weather better than any year's", [](Lines& l) { SetSetting(l, 12, "99"); }},
      {"weather worse than any year's", [](Lines& l) { SetSetting(l, 2, "4"); }},
      {"a base interest rate above 11", [](Lines& l) { SetSetting(l, 3, "12"); }},
      {"no world food price", [](Lines& l) { SetSetting(l, 8, "0"); }},
      {"a world food price above 999", [](Lines& l) { SetSetting(l, 8, "1000"); }},
      {"subsidies option 2", [](Lines& l) { SetSetting(l, 7, "2"); }},
      {"single page option -1", [](Lines& l) { SetSetting(l, 10, "-1"); }},
      {"a turn strategy above 7", [](Lines& l) { SetSetting(l, 9, "8"); }},
  });
}

TEST_F(SavedGameTextTest, NamesAreReadAsWholeLinesWithControlCharactersMasked) {
  Lines lines = SplitLines(Text());
  // Escape, bell and delete each become one question mark, so the name keeps its length and no
  // control code reaches the screen when it is printed.
  lines[NameLine(1)] = "Al\x1b[2Jpha\x07\x7f";
  lines[NameLine(2)] = "\x8e\xe1";  // code page 437 letters stay
  lines[NameLine(3)] = "";
  LoadTarget restored;
  ASSERT_TRUE(ReadSavedGame(JoinLines(lines), restored.game));
  EXPECT_EQ(restored.game.CountryNames[1], "Al?[2Jpha??");
  // Bytes from 0x80 up are negative where char is signed; a plain "less than blank" test would
  // mask these letters too.
  EXPECT_EQ(restored.game.CountryNames[2], "\x8e\xe1");
  EXPECT_EQ(restored.game.CountryNames[3], "");
}

// Every refused file leaves the game it was read into exactly as it was.
TEST_F(SavedGameTextTest, RefusesWhatItCannotTrust) {
  const std::vector<Variant> variants = {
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
         // The three counts agree and the file is cut to exactly one country's block, which leaves
         // the number of countries as the only thing wrong.
         SetSetting(l, 4, "1");
         SetSetting(l, 5, "0");
         SetSetting(l, 6, "1");
         l.resize(NameLine(2));
       }},
      {"more humans than countries",
       [](Lines& l) {
         // 4 + -1 is still 3, so checking the sum alone would let this pass. The next two entries
         // use the same trick with -1 + 4 and 1.5 + 1.5.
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
  ExpectRefused(variants);
}

TEST_F(SavedGameTextTest, RefusesCountsBeyondTheTables) {
  // Ten countries, each with a complete block, so that only the count is wrong.
  TestGame nine(4, 5);
  Lines lines = SplitLines(SavedGameText(nine.game));
  lines.insert(lines.end(), lines.end() - 32, lines.end());
  // 4 + 6 = 10 keeps the counts consistent with each other.
  SetSetting(lines, 5, "6");
  SetSetting(lines, 6, "10");
  LoadTarget restored;
  EXPECT_FALSE(ReadSavedGame(JoinLines(lines), restored.game));
}

TEST_F(SavedGameTextTest, RefusesAFileLargerThanAnySavedGame) {
  std::string text = Text();
  LoadTarget restored;
  // Fills the text to exactly 1048576 bytes with line ends, which are allowed after the last cell.
  // Size is then the only reason for refusing one byte more.
  text.append((std::size_t{1} << 20) - text.size(), '\n');
  EXPECT_TRUE(ReadSavedGame(text, restored.game));
  text += '\n';
  EXPECT_FALSE(ReadSavedGame(text, restored.game));
}

TEST_F(SavedGameTextTest, NonFiniteValuesAreNeverWritten) {
  t.Cell(1, FoodReserve) = std::nan("");
  t.Cell(2, Loan) = -HUGE_VAL;
  t.game.continuity.LastTurnStrategy = 1e9;
  Lines lines = SplitLines(Text());
  EXPECT_EQ(lines[CellLine(1, FoodReserve)], " 0 ");
  EXPECT_EQ(lines[CellLine(2, Loan)], " 0 ");
  // Index 8 is position 9, the last turn's strategy: 1e9 is held at the largest signed 16-bit
  // value instead of being written as 0.
  EXPECT_EQ(Settings(lines)[8], "32767");
  // 32767 fits 16 bits but lies above 7, the highest turn strategy the reader takes, so it is
  // replaced to let the rest of the file be read.
  SetSetting(lines, 9, "1");
  LoadTarget restored;
  EXPECT_TRUE(ReadSavedGame(JoinLines(lines), restored.game));
  EXPECT_EQ(restored.game.table(1, FoodReserve), 0.0);
}

}  // namespace
