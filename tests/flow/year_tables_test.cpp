/*
 * Checks the two year-end tables by drawing them into a test game's screen and comparing whole
 * rows of text. ShowArmyStatistics gives each country a fixed row, while YearSummary packs the
 * active ones together. The summary also changes the game: it raises negative credit ratings to 0
 * and clears the attack orders, so its tests look at the game state as well as the screen. All
 * tests share a fixture with two human and three computer countries.
 */
#include "flow/year_tables.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/test_game.hpp"

namespace {

using enum game::CountryField;

class Tables : public ::testing::Test {
 protected:
  Tables() {
    // Soldiers and units carry the country's number in their last digit, so a row filled from the
    // wrong country is easy to spot.
    for (int c = 1; c <= 5; ++c) {
      t.Cell(c, Soldiers) = 51000 + c;
      g.ArmyThisYear[static_cast<size_t>(c)] = {81, 500.0 + c};
    }
  }
  testing_support::TestGame t{2, 3};
  game::Game& g = t.game;
};

// Country n is on row 6 + n, so leaving out country 3 keeps row 9 blank and does not move 4 and 5
// up.
TEST_F(Tables, ArmyStatisticsKeepEveryCountryOnTheRowOfItsNumber) {
  t.Cell(3, Eliminated) = game::kOutOfTheGame;
  t.Cell(4, Eliminated) = game::kSurrendering;  // surrendering countries are still listed
  // Shown without decimals, 123.6 must appear rounded as 124, not cut to 123.
  t.Cell(5, DefensiveStrength) = 123.6;
  t.Cell(5, TechnologyRating) = 1234;
  game::ShowArmyStatistics(g);
  EXPECT_EQ(t.Trimmed(6), "        Country       Personnel  Units Eff%  Def.  Tech.");
  EXPECT_EQ(t.Trimmed(7), "      1 Alpha           51,001    501   81   100    100");
  EXPECT_EQ(t.Trimmed(8), "      2 Bravo           51,002    502   81   100    100");
  EXPECT_EQ(t.Trimmed(9), "");
  EXPECT_EQ(t.Trimmed(10), "      4 Delta           51,004    504   81   100    100");
  EXPECT_EQ(t.Trimmed(11), "      5 Echo            51,005    505   81   124   1234");
  EXPECT_EQ(t.Trimmed(12), "");
}

// The summary row picture, piece by piece.
std::string SummaryRow(const std::string& numberAndName, const std::string& land,
                       const std::string& people, const std::string& credit) {
  return numberAndName + "   " + land + " " + people + " 7,500" + "  D:100 A:100 O:100" + " " +
         credit + " %" + "  100.0 %";
}

// Country 3 moves up to row 6 and country 5 to row 7. A surrendering country is dropped here,
// although the army statistics still list it.
TEST_F(Tables, SummaryListsActiveCountriesWithoutGaps) {
  t.Cell(2, Eliminated) = game::kOutOfTheGame;
  t.Cell(4, Eliminated) = game::kSurrendering;
  t.Cell(1, Land) = 12345;
  // The soldiers are counted in: 1,749,000 + 50,000 = 1,799,000.
  t.Cell(1, Population) = 1749000;
  t.Cell(1, Soldiers) = 50000;
  g.state.Year = 3;
  game::YearSummary(g);
  EXPECT_EQ(t.Trimmed(2), "  Year 3 Summary.");
  EXPECT_EQ(t.Trimmed(4),
            "  Country       Land  Population   GNP/c Ind. Conditions (%) Cr Rate   Serv.");
  EXPECT_EQ(t.Trimmed(5), SummaryRow("1 Alpha    ", "12,345", "  1,799,000  ", " 100.0"));
  EXPECT_EQ(t.Trimmed(6), SummaryRow("3 Charlie  ", "10,000", "  1,801,003  ", " 100.0"));
  EXPECT_EQ(t.Trimmed(7), SummaryRow("5 Echo     ", "10,000", "  1,801,005  ", " 100.0"));
  EXPECT_EQ(t.Trimmed(8), "");
}

// Ratings are raised to 0 during country 1's pass, after its row is shown.
TEST_F(Tables, SummaryRaisesNegativeCreditRatingsAfterTheFirstRow) {
  t.Cell(1, CreditRating) = -5;
  t.Cell(2, CreditRating) = -5;
  game::YearSummary(g);
  EXPECT_EQ(t.Trimmed(5), SummaryRow("1 Alpha    ", "10,000", "  1,801,001  ", "  -5.0"));
  EXPECT_EQ(t.Trimmed(6), SummaryRow("2 Bravo    ", "10,000", "  1,801,002  ", "   0.0"));
  EXPECT_EQ(t.Cell(1, CreditRating), 0);
  EXPECT_EQ(t.Cell(2, CreditRating), 0);
}

TEST_F(Tables, SummaryClearsEveryAttackOrderIncludingTheWorldMarkets) {
  // The nonzero fill covers row 0, the World Market's, and the row of country 3, which is out of
  // the game; both must be cleared like the others.
  for (auto& row : g.AttackMatrix) row.fill(7);
  t.Cell(3, Eliminated) = game::kOutOfTheGame;
  game::YearSummary(g);
  for (int a = 0; a <= 5; ++a)
    for (int d = 1; d <= 5; ++d)
      EXPECT_EQ(g.AttackMatrix[static_cast<size_t>(a)][static_cast<size_t>(d)], 0) << a << " " << d;
}

}  // namespace
