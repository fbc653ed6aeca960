/*
 * Takes the game and returns at once, with nothing printed or changed.
 */
#include "military/military.hpp"

namespace military {

void PrintYearReport(game::Game&) {}

}  // namespace military
