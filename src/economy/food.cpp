#include "economy/economy.hpp"

namespace economy {

void FoodSupply(game::Game&) {}
void ComputeHarvest(game::Game&) {}

}  // namespace economy
