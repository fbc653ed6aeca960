// The final standings printed after a won or lost game: who is ranked where,
// the year each country left, and the table's lines.
#include "history/standings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/picture.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;
using history::History;
using testing_support::TestGame;

// Four countries; Delta was out already when the history began (a restored
// game of year 5), Bravo is destroyed in year 7, Charlie in year 8.
class Standings : public ::testing::Test {
 protected:
  // Begin records year 5 and each Close then adds one year, giving 6, 7 and 8. A flag set before a
  // Close first appears in that year's figures, which is why Bravo leaves in year 7 and Charlie in
  // year 8.
  Standings() : t(0, 4) {
    t.game.state.Year = 5;
    t.Cell(4, Eliminated) = game::kOutOfTheGame;
    h.Begin(t.game);
    Close({20000, 15000, 12000});
    t.Cell(2, Eliminated) = game::kOutOfTheGame;
    Close({30000, 500, 14000});
    t.Cell(3, Eliminated) = game::kOutOfTheGame;
    Close({44000, 500, 400});
  }
  // Sets the land of the first three countries only; Delta's row stays as it was.
  void Close(std::array<double, 3> land) {
    ++t.game.state.Year;
    for (int row = 1; row <= 3; ++row) t.Cell(row, Land) = land[static_cast<size_t>(row - 1)];
    h.Add(t.game);
  }
  // Splits the text at its newlines and keeps blank lines as empty strings. It relies on the last
  // line ending in a newline too: the position after it is then the size of the text, which stops
  // the loop.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string text = history::FinalStandings(h);
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  TestGame t;
  History h;
};

TEST_F(Standings, TheLastOneStandingComesFirstThenTheLaterToLeave) {
  // The namespace is needed, because inside the fixture the plain name Standings means the fixture
  // class.
  const std::vector<history::Standing> s = history::Standings(h);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].country, 1);
  EXPECT_EQ(s[0].leftIn, 0);
  EXPECT_EQ(s[1].country, 3);
  EXPECT_EQ(s[1].leftIn, 8);
  EXPECT_EQ(s[2].country, 2);
  EXPECT_EQ(s[2].leftIn, 7);
  EXPECT_EQ(s[3].country, 4);
  EXPECT_TRUE(s[3].outAtTheStart);
  // The figures come from the year of leaving itself: Charlie's 400 of year 8, not the 14,000 of
  // year 7.
  EXPECT_EQ(history::FigureOf(s[1].last, history::Figure::kLand), 400);
}

TEST_F(Standings, TheTableNamesTheWinnerAndEveryCountrysFigures) {
  const std::vector<std::string> lines = Lines();
  // The sentence on the outcome, a blank line, the header and four countries.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "The game ended in year 8: Alpha is the winner.");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "    Country         Land   Population  Army units  Left the game");
  // The population column is expected to include the soldiers.
  const double population = t.Cell(1, Population) + t.Cell(1, Soldiers);
  EXPECT_EQ(lines[3].substr(0, 24), " 1. Alpha         44,000");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 3), "  -");
  EXPECT_EQ(lines[4].substr(0, 24), " 2. Charlie          400");
  EXPECT_EQ(lines[4].substr(lines[4].size() - 11), "  in year 8");
  EXPECT_EQ(lines[6].substr(lines[6].size() - 15), "  before year 5");
  EXPECT_NE(lines[3].find(console::FormatPicture("###,###,###", {population})), std::string::npos);
  // Every row's population ends under the header's.
  EXPECT_EQ(lines[2].find("Population") + 9, 36u);
  for (size_t i = 3; i < lines.size(); ++i)
    EXPECT_TRUE(lines[i][36] >= '0' && lines[i][36] <= '9' && lines[i][37] == ' ') << lines[i];
}

// Adds a second record for year 8, as the year is not advanced. Alpha then leaves in the same year
// as Charlie and is still expected first.
TEST_F(Standings, WithNobodyLeftTheWorldMarketHasTakenOver) {
  t.Cell(1, Eliminated) = game::kOutOfTheGame;
  h.Add(t.game);
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines[0],
            "The game ended in year 8: all countries were destroyed, and the World Market took "
            "over.");
  EXPECT_EQ(lines[3].substr(0, 10), " 1. Alpha ");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 11), "  in year 8");
}

}  // namespace
