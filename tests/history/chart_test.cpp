// The history chart where countries stand at one place: equal values would
// hide all letters but the last, so the place is marked and the legend says
// what the mark means.
#include "history/chart.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/test_game.hpp"

namespace {

using enum game::CountryField;
using history::Figure;
using history::History;
using testing_support::TestGame;

constexpr int kTop = 5;
constexpr int kBottom = 20;

// The characters drawn in a column of the plot, top to bottom.
std::string Column(TestGame& t, int column) {
  std::string text;
  for (int row = kTop; row <= kBottom; ++row) text += static_cast<char>(t.CellAt(row, column).ch);
  return text;
}

struct ChartOf {
  // Three countries over two years; the land of each year given.
  ChartOf(std::array<double, 3> first, std::array<double, 3> second) : t(0, 3) {
    t.game.state.Year = 0;
    SetLand(first);
    h.Begin(t.game);
    ++t.game.state.Year;
    SetLand(second);
    h.Add(t.game);
    history::DrawChart(t.game.con, h, Figure::kLand);
  }
  void SetLand(std::array<double, 3> land) {
    for (int row = 1; row <= 3; ++row) t.Cell(row, Land) = land[static_cast<size_t>(row - 1)];
  }
  std::string Legend() { return t.Row(24).substr(64); }
  TestGame t;
  History h;
};

TEST(ChartCoinciding, CountriesAtOnePlaceAreMarkedAndTheLegendSaysSo) {
  // Alpha and Bravo share their land in year 1 only; Charlie stands apart.
  ChartOf chart({9000, 12000, 5000}, {10000, 10000, 5000});
  TestGame& t = chart.t;
  const std::string lastYear = Column(t, 80);
  EXPECT_EQ(lastYear.find('A'), std::string::npos) << lastYear;
  EXPECT_EQ(lastYear.find('B'), std::string::npos) << lastYear;
  const size_t mark = lastYear.find('*');
  ASSERT_NE(mark, std::string::npos) << lastYear;
  EXPECT_EQ(t.CellAt(kTop + static_cast<int>(mark), 80).fg, console::kNormalFg);
  EXPECT_NE(lastYear.find('C'), std::string::npos);
  // Year 0 keeps its letters.
  const std::string firstYear = Column(t, 8 + 1);
  EXPECT_NE(firstYear.find('A'), std::string::npos) << firstYear;
  EXPECT_NE(firstYear.find('B'), std::string::npos) << firstYear;
  EXPECT_EQ(chart.Legend().substr(0, 12), "* coinciding");
}

TEST(ChartCoinciding, WithoutCoincidenceThereIsNoMark) {
  ChartOf chart({9000, 12000, 5000}, {10000, 11000, 5000});
  EXPECT_EQ(Column(chart.t, 80).find('*'), std::string::npos);
  EXPECT_EQ(chart.Legend(), std::string(16, ' '));
}

}  // namespace
