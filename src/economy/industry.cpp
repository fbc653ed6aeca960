#include "economy/economy.hpp"

namespace economy {

void IndustryConditions(game::Game&) {}
void ApplyIndustrySubsidy(game::Game&, int, double) {}
void AdjustIndustryConditions(game::Game&) {}

}  // namespace economy
