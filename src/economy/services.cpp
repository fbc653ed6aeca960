#include "economy/economy.hpp"

namespace economy {

void GovernmentServices(game::Game&) {}
void ComputeServicesMinimum(game::Game&) {}
void ApplyServicesSpending(game::Game&, double, double) {}
void NormaliseTreasury(game::Game&) {}

}  // namespace economy
