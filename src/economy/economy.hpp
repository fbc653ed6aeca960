// A country's economic year: the annual report, the tax, food, services and
// industry screens of a human turn, and the rules the computer policy shares.
#pragma once

#include "model/state.hpp"

namespace economy {

// Opens every turn: loads the turn values, shows the two report pages.
// Returns false when the population vanished (the country has then been
// removed and its turn values stored: the turn is over).
bool AnnualReport(game::Game& game);

// The human screens, in the order of a turn.
void TaxRates(game::Game& game);
void FoodSupply(game::Game& game);
void GovernmentServices(game::Game& game);  // opens with the World Market loans
void IndustryConditions(game::Game& game);

// Shared rules; none shows anything.
void ComputeHarvest(game::Game& game);          // figures.Harvest
void ComputeServicesMinimum(game::Game& game);  // figures.ServicesMinimum
void ApplyServicesSpending(game::Game& game, double amount, double minimum);
void ApplyIndustrySubsidy(game::Game& game, int industry, double amount);
void AdjustIndustryConditions(game::Game& game);

}  // namespace economy
