// Every game the game itself saves can be restored: whole games, saved at the
// end of every year, read back to the same game as its file holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/numbers.hpp"
#include "persistence/persistence.hpp"
#include "platform/scripted.hpp"
#include "support/whole_game.hpp"

namespace {

using testing_support::GameSetup;

// The game as the start-up leaves it before LoadGame: tables for nine countries.
struct LoadTarget {
  LoadTarget() {
    game.state.CountryCount = 9;
    game.continuity.RestoringSavedGame = true;
    game::CreateTables(game);
  }
  platform::ScriptedPlatform platform;
  game::Game game{platform};
};

// The restored game holds every value of the saved one as its plain form
// reads back: 16 digits of every cell, the settings and the names as they are.
void ExpectRestoredAsSaved(const game::Game& saved, const game::Game& restored,
                           const std::string& where) {
  const game::GameState& s = saved.state;
  const game::GameState& r = restored.state;
  EXPECT_EQ(r.Year, s.Year) << where;
  EXPECT_EQ(r.WeatherQuality, s.WeatherQuality) << where;
  EXPECT_EQ(r.BaseInterestRate, s.BaseInterestRate) << where;
  EXPECT_EQ(r.WorldFoodPrice, s.WorldFoodPrice) << where;
  EXPECT_EQ(r.HumanCount, s.HumanCount) << where;
  EXPECT_EQ(r.ComputerCount, s.ComputerCount) << where;
  EXPECT_EQ(r.SubsidiesOption, s.SubsidiesOption) << where;
  EXPECT_EQ(r.SinglePageBattleOption, s.SinglePageBattleOption) << where;
  EXPECT_EQ(restored.continuity.LastTurnStrategy, saved.continuity.LastTurnStrategy) << where;
  for (int row = 1; row <= game::CountryCountOf(saved); ++row) {
    const auto i = static_cast<std::size_t>(row);
    EXPECT_EQ(restored.CountryNames[i], saved.CountryNames[i]) << where;
    for (std::size_t col = 0; col <= game::kFieldCount; ++col)
      ASSERT_EQ(restored.table.cells[i][col],
                console::NormaliseThroughText(saved.table.cells[i][col]))
          << where << ", country " << row << ", column " << col;
  }
}

class SavedGames : public ::testing::TestWithParam<GameSetup> {};

TEST_P(SavedGames, EverySaveOfAWholeGameRestores) {
  const GameSetup setup = GetParam();
  int saves = 0;
  testing_support::PlayYears(setup, 300, [&](const game::Game& g) {
    const std::string where = Describe(setup) + ", year " + std::to_string(g.state.Year);
    LoadTarget target;
    ASSERT_TRUE(persistence::ReadSavedGame(persistence::SavedGameText(g), target.game)) << where;
    ExpectRestoredAsSaved(g, target.game, where);
    ++saves;
  });
  EXPECT_GT(saves, 0);
}

// All-computer games of every size and games with one to nine human
// countries (the auto player takes the defaults), several seeds each.
std::vector<GameSetup> Setups() {
  std::vector<GameSetup> setups;
  for (uint32_t seed = 1; seed <= 4; ++seed)
    for (int countries = 2; countries <= 9; ++countries) {
      setups.push_back({0, countries, seed * 100 + static_cast<uint32_t>(countries)});
      const int humans = 1 + static_cast<int>(seed + static_cast<uint32_t>(countries)) % countries;
      setups.push_back(
          {humans, countries - humans, seed * 1000 + static_cast<uint32_t>(countries)});
    }
  return setups;
}

std::string SetupName(const ::testing::TestParamInfo<GameSetup>& info) {
  return std::to_string(info.param.humans) + "h" + std::to_string(info.param.computers) + "c_seed" +
         std::to_string(info.param.seed);
}

INSTANTIATE_TEST_SUITE_P(WholeGames, SavedGames, ::testing::ValuesIn(Setups()), SetupName);

}  // namespace
