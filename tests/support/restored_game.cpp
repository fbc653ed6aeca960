/*
 * Compares a restored game with the saved one through Google Test, settings first, then the name
 * and table cells of each country in play. Each message carries the caller's label, so that a
 * failure shows which game it came from.
 */
#include "support/restored_game.hpp"

#include <gtest/gtest.h>

namespace testing_support {

void ExpectSameGame(const game::Game& expected, const game::Game& actual, const std::string& where,
                    double (*asSaved)(double)) {
  const game::GameState& e = expected.state;
  const game::GameState& a = actual.state;
  EXPECT_EQ(e.Year, a.Year) << where;
  EXPECT_EQ(e.WeatherQuality, a.WeatherQuality) << where;
  EXPECT_EQ(e.BaseInterestRate, a.BaseInterestRate) << where;
  EXPECT_EQ(e.HumanCount, a.HumanCount) << where;
  EXPECT_EQ(e.ComputerCount, a.ComputerCount) << where;
  EXPECT_EQ(e.CountryCount, a.CountryCount) << where;
  EXPECT_EQ(e.SubsidiesOption, a.SubsidiesOption) << where;
  EXPECT_EQ(e.WorldFoodPrice, a.WorldFoodPrice) << where;
  EXPECT_EQ(e.SinglePageBattleOption, a.SinglePageBattleOption) << where;
  EXPECT_EQ(expected.continuity.LastTurnStrategy, actual.continuity.LastTurnStrategy) << where;
  EXPECT_EQ(expected.continuity.Reserved, actual.continuity.Reserved) << where;
  // The expected game sets the number of rows, which start at 1.
  const int count = game::CountryCountOf(expected);
  for (int row = 1; row <= count; ++row) {
    const auto r = static_cast<std::size_t>(row);
    EXPECT_EQ(expected.CountryNames[r], actual.CountryNames[r]) << where << ", row " << row;
    for (std::size_t col = 0; col <= game::kFieldCount; ++col) {
      const double cell = expected.table.cells[r][col];
      // Compared exactly, after asSaved has turned the expected cell into its saved form. ASSERT
      // leaves the function at the first wrong cell, while the checks above report and go on.
      ASSERT_EQ(asSaved != nullptr ? asSaved(cell) : cell, actual.table.cells[r][col])
          << where << ", row " << row << " column " << col;
    }
  }
}

}  // namespace testing_support
