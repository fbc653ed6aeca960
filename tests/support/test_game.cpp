/*
 * Builds a game ready for a test without the start-up dialogue: seeded, filled, with fixed year,
 * weather, interest and food price, and country 1 on turn. Tests can then queue random results,
 * read screen rows and switch countries.
 */
#include "support/test_game.hpp"

#include <array>

namespace testing_support {

TestGame::TestGame(int humans, int computers, uint32_t seed) {
  static const std::array<const char*, 9> kNames = {"Alpha",   "Bravo", "Charlie", "Delta", "Echo",
                                                    "Foxtrot", "Golf",  "Hotel",   "India"};
  game.random.Seed(seed);
  game.state.HumanCount = humans;
  game.state.ComputerCount = computers;
  game.state.CountryCount = humans + computers;
  game::CreateTables(game);
  // Countries count from 1 and kNames from 0, so country 1 is Alpha; the nine names limit the
  // total to nine.
  for (int i = 1; i <= humans + computers; ++i)
    game.CountryNames[static_cast<size_t>(i)] = kNames[static_cast<size_t>(i - 1)];
  game::FillNewGame(game);
  game.con.screen.SetColor(15, 1);
  game.con.screen.Clear();
  game.state.Year = 1;
  game.state.WeatherQuality = 80;
  game.state.BaseInterestRate = 9;
  game.state.WorldFoodPrice = 60;
  StartTurn(1);
}

// Appends, so results queued earlier and still unused stay in front.
void TestGame::Draws(std::initializer_list<int> results) {
  for (int r : results) game.random.scripted.push_back(r);
}

std::string TestGame::Trimmed(int row) {
  std::string text = Row(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The country is set before its turn values are loaded.
void TestGame::StartTurn(int country) {
  game.state.CurrentCountry = static_cast<int16_t>(country);
  game::LoadTurnValues(game);
}

}  // namespace testing_support
