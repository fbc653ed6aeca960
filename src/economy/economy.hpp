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
// The harvest in food units of a country with this land and agriculture.
double ComputeHarvest(double land, double agriculture, int16_t weatherQuality);
// The recommended spending on government services for the turn's population.
double ComputeServicesMinimum(const game::TurnValues& turn);
void ApplyServicesSpending(game::TurnValues& turn, double amount, double minimum);
void ApplyIndustrySubsidy(game::Game& game, int industry, double amount);
void AdjustIndustryConditions(game::Game& game);

}  // namespace economy
