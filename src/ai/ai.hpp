// The decisions of a country played by the program.
#pragma once

#include "model/state.hpp"

namespace ai {

void PlayComputerTurn(game::Game& game);

}  // namespace ai
