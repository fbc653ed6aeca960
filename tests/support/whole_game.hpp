// Whole games from the title screen, played by the auto player year by year.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/state.hpp"

namespace testing_support {

struct GameSetup {
  int humans;
  int computers;
  uint32_t seed;
};

std::string Describe(const GameSetup& setup);

// Plays a new game and calls atMenu with it at every end-of-year menu, where
// the players may save it, until the game ends or maxYears menus have been
// shown. A game stuck at a prompt is a test failure. Returns the number of
// menus shown.
int PlayYears(const GameSetup& setup, int maxYears,
              const std::function<void(const game::Game&)>& atMenu);

}  // namespace testing_support
