// The game's history: the figures it keeps, its CSV rows, the chart and
// its keys, and the H key at the end-of-year menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "flow/cycle.hpp"
#include "history/chart.hpp"
#include "history/keeper.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;
using history::Figure;
using history::History;
using testing_support::TestGame;

class HistoryTest : public ::testing::Test {
 protected:
  HistoryTest() : t(2, 1) {
    t.game.state.Year = 0;
    t.game.CountryNames[2] = "Bra\"vo, B";
  }
  // Closes a year with the given land of the three countries.
  void CloseYear(History& h, std::array<double, 3> land) {
    ++t.game.state.Year;
    for (int row = 1; row <= 3; ++row) t.Cell(row, Land) = land[static_cast<size_t>(row - 1)];
    h.Add(t.game);
  }
  TestGame t;
};

TEST_F(HistoryTest, KeepsTheSummaryFiguresOfEveryCountryAndYear) {
  History h;
  t.Cell(1, Population) = 1000000;
  t.Cell(1, Soldiers) = 51000;
  t.Cell(1, Treasury) = 123.5;
  t.Cell(1, CreditRating) = 99.25;
  h.Begin(t.game);
  CloseYear(h, {12000, 9000, 9000});
  t.Cell(3, Eliminated) = 1;
  CloseYear(h, {15000, 15000, 0});
  ASSERT_EQ(h.years().size(), 3u);
  EXPECT_EQ(h.years()[0].year, 0);
  EXPECT_EQ(h.years()[2].year, 2);
  const history::CountryYear& first = h.years()[0].countries[1];
  // The population as the year summary shows it: people and soldiers.
  EXPECT_EQ(FigureOf(first, Figure::kPopulation), 1051000);
  EXPECT_EQ(FigureOf(first, Figure::kSoldiers), 51000);
  EXPECT_EQ(FigureOf(first, Figure::kTreasury), 123.5);
  EXPECT_EQ(FigureOf(first, Figure::kCredit), 99.25);
  EXPECT_EQ(FigureOf(first, Figure::kArmyUnits), t.Cell(1, ArmyUnits));
  EXPECT_EQ(FigureOf(first, Figure::kGnpPerCapita), t.Cell(1, GnpPerCapita));
  EXPECT_EQ(FigureOf(h.years()[1].countries[1], Figure::kLand), 12000);
  EXPECT_TRUE(h.years()[1].countries[3].inGame);
  EXPECT_FALSE(h.years()[2].countries[3].inGame);
}

TEST_F(HistoryTest, CsvRowsHoldPlainDecimalsAndQuotedNames) {
  History h;
  t.Cell(1, Treasury) = 0.1;
  t.Cell(1, Population) = 1e20;
  t.Cell(1, Soldiers) = 0;
  t.Cell(3, Eliminated) = 1;
  h.Begin(t.game, {4294967295u, true});
  EXPECT_EQ(history::CsvHeader(),
            "seed,seed_drawn,year,country,name,in_game,land,population,gnp_per_capita,treasury,"
            "army_units,soldiers,credit_rating\n");
  const std::string rows = history::CsvRows(h, h.years()[0]);
  const std::string gnp = std::to_string(static_cast<long long>(t.Cell(1, GnpPerCapita)));
  EXPECT_EQ(rows.substr(0, rows.find('\n')),
            "4294967295,1,0,1,\"Alpha\",1,10000,100000000000000000000," + gnp + ",0.1," +
                std::to_string(static_cast<long long>(t.Cell(1, ArmyUnits))) + ",0,100");
  EXPECT_NE(rows.find("\n4294967295,1,0,2,\"Bra\"\"vo, B\",1,"), std::string::npos);
  EXPECT_NE(rows.find("\n4294967295,1,0,3,\"Charlie\",0,"), std::string::npos);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3);
}

TEST_F(HistoryTest, TheKeeperWritesTheHeaderOnceAndARestoredGameBeginsAtItsYear) {
  std::string csv;
  history::HistoryKeeper keeper([&csv](std::string_view text) { csv += text; });
  t.game.state.Year = 6;
  keeper.Begin(t.game, {7, false});
  ++t.game.state.Year;
  keeper.YearClosed(t.game, {});
  EXPECT_EQ(csv.rfind(history::CsvHeader(), 0), 0u);
  EXPECT_EQ(csv.find("seed,", 1), std::string::npos);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 2 * 3);
  EXPECT_NE(csv.find("\n7,0,6,1,"), std::string::npos);
  EXPECT_NE(csv.find("\n7,0,7,3,"), std::string::npos);
  EXPECT_EQ(keeper.history().years().front().year, 6);

  std::string more;
  history::HistoryKeeper appending([&more](std::string_view text) { more += text; }, true);
  // Another game in the same file: its rows tell it apart.
  appending.Begin(t.game, {12345, true});
  EXPECT_EQ(more.rfind("12345,1,7,1,", 0), 0u);
}

// A game that ends before its year closes (a winner in the elimination
// pass) ends its history with that year's figures; one that ends after the
// close keeps it as it is.
TEST_F(HistoryTest, AGameEndedBeforeItsYearClosedEndsTheHistoryWithItsLastFigures) {
  std::string csv;
  history::HistoryKeeper keeper([&csv](std::string_view text) { csv += text; });
  keeper.Begin(t.game);
  t.game.state.Year = 1;
  keeper.YearClosed(t.game, {});
  t.game.state.Year = 2;
  t.Cell(1, Land) = 30000;
  t.Cell(2, Eliminated) = 1;
  keeper.GameEnded(t.game, {});  // no key for the chart: input closes, the game ends
  ASSERT_EQ(keeper.history().years().size(), 3u);
  const history::YearFigures& last = keeper.history().years().back();
  EXPECT_EQ(last.year, 2);
  EXPECT_EQ(FigureOf(last.countries[1], Figure::kLand), 30000);
  EXPECT_FALSE(last.countries[2].inGame);
  EXPECT_NE(csv.find("\n0,0,2,1,\"Alpha\",1,30000,"), std::string::npos) << csv;

  keeper.GameEnded(t.game, {});
  EXPECT_EQ(keeper.history().years().size(), 3u);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 3 * 3);
}

// Keys pressed one after another, each a moment after the game has asked
// for it, so that every screen it waits on is presented.
void PressSlowly(platform::ScriptedPlatform& platform, const std::vector<platform::Key>& keys) {
  platform::Millis at = platform.now;
  for (const platform::Key& key : keys) platform.PressAt(at += platform::Millis(1), key);
}

// The titles of the presented screens, each once where it followed itself.
std::vector<std::string> Titles(const platform::ScriptedPlatform& platform) {
  std::vector<std::string> titles;
  for (const std::string& screen : platform.transcript) {
    std::string title = screen.substr(81, 80);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    if (titles.empty() || titles.back() != title) titles.push_back(title);
  }
  return titles;
}

std::string Trim(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST_F(HistoryTest, TheChartShowsEachCountryByLetterAgainstYearsAndValues) {
  History h;
  h.Begin(t.game);
  CloseYear(h, {12000, 9000, 10000});
  t.Cell(3, Eliminated) = 1;
  CloseYear(h, {15000, 6000, 0});
  history::DrawChart(t.game.con, h, Figure::kLand);
  EXPECT_EQ(t.Row(2).find("History:  Land   from Year 0 to Year 2"), 21u);
  EXPECT_EQ(t.Row(1), std::string(80, static_cast<char>(205)));
  // The values in the summary's picture, highest at the top; the axis of
  // code page 437 line characters.
  EXPECT_EQ(t.Row(5).substr(0, 8), "15,000 \xb4");
  EXPECT_EQ(t.Row(20).substr(0, 8), " 6,000 \xb4");
  EXPECT_EQ(t.Row(12).substr(0, 8), "       \xb3");
  // Year 0 at the axis, year 2 at the right edge; Alpha rises to the top,
  // Bravo falls to the bottom, Charlie left the game after year 1.
  EXPECT_EQ(t.Row(5)[79], 'A');
  EXPECT_EQ(t.Row(20)[79], 'B');
  EXPECT_EQ(t.Row(5).find('C'), std::string::npos);
  EXPECT_EQ(t.Row(13)[44], 'C');  // 10,000 in year 1
  EXPECT_EQ(t.CellAt(5, 80).fg, 14);
  EXPECT_EQ(t.CellAt(20, 80).fg, 10);
  EXPECT_EQ(t.Row(21)[7], '\xc0');
  EXPECT_EQ(Trim(t.Row(22)),
            std::string(8, ' ') + "0" + std::string(35, ' ') + "1" + std::string(34, ' ') + "2");
  EXPECT_EQ(Trim(t.Row(23)), "A Alpha         B Bra\"vo, B     C Charlie");
  EXPECT_EQ(Trim(t.Row(25)),
            "<L>and <P>opulation <G>NP/c <T>reasury <A>rmy <S>oldiers <C>redit <Enter> Back");
}

TEST_F(HistoryTest, ReadAloudTheChartIsATableOfEachCountrysFigures) {
  for (int row = 1; row <= 3; ++row) t.Cell(row, Land) = 10000;
  History h;
  h.Begin(t.game);
  CloseYear(h, {12000, 9000, 10500});
  t.Cell(3, Eliminated) = 1;
  CloseYear(h, {15000, 6000, 0});
  // Charlie's last year is the last it was in the game.
  EXPECT_EQ(history::ChartTable(h, Figure::kLand),
            (std::vector<std::string>{"Country: first year; last year; highest; lowest",
                                      "A Alpha: 10,000; 15,000; 15,000; 10,000",
                                      "B Bra\"vo, B: 10,000; 6,000; 10,000; 6,000",
                                      "C Charlie: 10,000; 10,500; 10,500; 10,000"}));
}

TEST_F(HistoryTest, TwoHundredYearsFitTheWidthWithRoomBetweenTheYearLabels) {
  History h;
  t.Cell(2, Land) = t.Cell(3, Land) = 5000;
  h.Begin(t.game);
  for (int year = 1; year <= 200; ++year) CloseYear(h, {10000.0 + year, 5000, 5000});
  history::DrawChart(t.game.con, h, Figure::kLand);
  // The year labels stand apart: read one by one they rise from 0 to 200.
  std::vector<int> years;
  std::istringstream labels(t.Row(22));
  for (int year = 0; labels >> year;) years.push_back(year);
  ASSERT_GE(years.size(), 5u);
  EXPECT_EQ(years.front(), 0);
  EXPECT_EQ(years.back(), 200);
  EXPECT_TRUE(std::is_sorted(years.begin(), years.end()));
  // One letter A in every column of the plot.
  const int axis = 8;
  EXPECT_EQ(t.CellAt(21, axis).ch, 192);
  for (int column = axis + 1; column <= 80; ++column) {
    int letters = 0;
    for (int row = 5; row <= 20; ++row) letters += t.CellAt(row, column).ch == 'A' ? 1 : 0;
    EXPECT_EQ(letters, 1) << column;
  }
}

TEST_F(HistoryTest, KeysChooseTheFigureAndLeavingPutsTheScreenBack) {
  History h;
  h.Begin(t.game);
  CloseYear(h, {12000, 9000, 10000});
  console::PrintText(t.game.con, "the screen before");
  t.game.con.prompt.TextBuffer = "kept";
  console::Screen before = t.game.con.screen;
  t.platform.keepTranscript = true;
  // P, a key the chart ignores, Right (the figure after Population), Esc.
  PressSlowly(t.platform, {{'p'}, {'z'}, {0, 77}, {27}});
  history::ShowChart(t.game.con, h, Figure::kLand);
  const std::vector<std::string> titles = Titles(t.platform);
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_NE(titles[0].find("History:  Land"), std::string::npos);
  EXPECT_NE(titles[1].find("History:  Population"), std::string::npos);
  EXPECT_NE(titles[2].find("History:  GNP per Capita"), std::string::npos);
  EXPECT_EQ(t.game.con.screen.frame().cells, before.frame().cells);
  EXPECT_EQ(t.game.con.screen.frame().cursorColumn, before.frame().cursorColumn);
  EXPECT_EQ(t.game.con.prompt.TextBuffer, "kept");
}

// H at the end-of-year menu shows the land chart; leaving it, the menu is
// back exactly as it was and goes on as before.
TEST_F(HistoryTest, HAtTheEndOfYearMenuShowsTheChartAndComesBack) {
  TestGame plain(2, 1);
  TestGame charted(2, 1);
  history::HistoryKeeper keeper;
  keeper.Begin(charted.game);
  charted.game.observers.push_back(&keeper);
  charted.platform.keepTranscript = true;
  plain.platform.Type("\r");
  PressSlowly(charted.platform, {{'h'}, {platform::kEnter}, {platform::kEnter}});
  game::EndOfYearMenu(plain.game);
  game::EndOfYearMenu(charted.game);
  EXPECT_EQ(charted.platform.pendingKeys(), 0u);
  const std::vector<std::string> titles = Titles(charted.platform);
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_NE(titles[1].find("History:  Land"), std::string::npos);
  EXPECT_EQ(titles[0], titles[2]);
  EXPECT_EQ(charted.game.con.screen.frame().cells, plain.game.con.screen.frame().cells);
}

}  // namespace
