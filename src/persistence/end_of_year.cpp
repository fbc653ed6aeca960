/*
 * Ends the game by throwing, never returning; the year's menu returns at once.
 */
#include "persistence/persistence.hpp"

namespace persistence {

void EndOfYearMenu(game::Game&) {}
void ConfirmEndOfGame(game::Game&) { throw game::ProgramEnd{0}; }

}  // namespace persistence
