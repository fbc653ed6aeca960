// Every game the game itself saves can be restored: whole games, saved at the
// end of every year, read back to the same game as its file holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/numbers.hpp"
#include "persistence/persistence.hpp"
#include "support/restored_game.hpp"
#include "support/scripted_games.hpp"

namespace {

using testing_support::Describe;
using testing_support::GameSetup;

double AsSaved(double cell) {
  return console::NormaliseThroughText(cell);
}

// Told of every closed year just before the end-of-year menu, where the
// players may save: saves the game as it stands and restores the file.
class SaveEveryYear : public game::YearObserver {
 public:
  explicit SaveEveryYear(std::string game) : game_(std::move(game)) {}
  void YearClosed(const game::Game& g, const game::YearEvents&) override {
    const std::string where = game_ + ", year " + std::to_string(g.state.Year);
    testing_support::LoadTarget target;
    ++saves;
    if (!persistence::ReadSavedGame(persistence::SavedGameText(g), target.game)) {
      ADD_FAILURE() << where << ": refused";
      return;
    }
    testing_support::ExpectSameGame(g, target.game, where, AsSaved);
  }
  int saves = 0;

 private:
  std::string game_;
};

constexpr int kYears = 300;
constexpr long long kKeysPerYear = 20000;

class SavedGames : public ::testing::TestWithParam<GameSetup> {};

TEST_P(SavedGames, EverySaveOfAWholeGameRestores) {
  const GameSetup setup = GetParam();
  testing_support::ScriptedGame scripted(setup, kKeysPerYear * kYears);
  SaveEveryYear saver(Describe(setup));
  scripted.game.observers.push_back(&saver);
  const testing_support::GameRun run = scripted.Play(kYears);
  EXPECT_FALSE(run.inputClosed) << Describe(setup) << ": stuck at a prompt in year "
                                << scripted.game.state.Year;
  EXPECT_GT(saver.saves, 0);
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
