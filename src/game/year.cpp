/*
 * RunYearCycle ends the program at once by throwing ProgramEnd; the other functions do nothing.
 */
#include "game/cycle.hpp"

namespace game {

void RunYearCycle(Game&) { throw ProgramEnd{0}; }
void OpenYear(Game&) {}
void ComputeWorldFoodPrice(Game&) {}
void PlayTurns(Game&) {}
void CloseYear(Game&) {}
void ShuffleTurnOrder(Game&) {}

}  // namespace game
