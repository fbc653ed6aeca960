/*
 * Gives RunStartup and RebootTrapMessage empty bodies that leave their arguments untouched.
 */
#include "game/cycle.hpp"

namespace game {

void RunStartup(Game&) {}
void RebootTrapMessage(console::Console&) {}

}  // namespace game
