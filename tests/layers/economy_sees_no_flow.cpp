// Must not compile: the economy sits below the flow of the game, so the
// flow's headers are not on its include path.
#include "economy/economy.hpp"
#include "flow/cycle.hpp"
