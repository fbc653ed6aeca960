// A game to restore a saved game into, and the comparison of a restored game
// with the game that was saved.
#pragma once

#include <string>

#include "model/state.hpp"
#include "platform/scripted.hpp"

namespace testing_support {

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

// The settings, the names and every cell of the countries in play are the
// same; asSaved gives a cell of the expected game as the file holds it.
void ExpectSameGame(const game::Game& expected, const game::Game& actual,
                    const std::string& where = "", double (*asSaved)(double) = nullptr);

}  // namespace testing_support
