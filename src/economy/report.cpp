#include "economy/economy.hpp"

namespace economy {

bool AnnualReport(game::Game& game) { game::LoadTurnValues(game); return true; }

}  // namespace economy
