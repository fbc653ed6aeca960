/*
 * Gives EndCountryTurn and StoreTurnValues empty bodies that change nothing.
 */
#include "game/cycle.hpp"

namespace game {

void EndCountryTurn(Game&) {}
void StoreTurnValues(Game&) {}

}  // namespace game
