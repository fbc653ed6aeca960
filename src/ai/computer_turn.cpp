#include "ai/ai.hpp"

namespace ai {

void PlayComputerTurn(game::Game&) {}

}  // namespace ai
