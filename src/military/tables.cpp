/*
 * Two functions that take the game and return at once, leaving it unchanged.
 */
#include "military/military.hpp"

namespace military {

void ShowArmyStatistics(game::Game&) {}
void YearSummary(game::Game&) {}

}  // namespace military
