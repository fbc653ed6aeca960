// The tables that open and close a year, and the paper copy of the summary.
#pragma once

#include "model/state.hpp"

namespace game {

void ShowArmyStatistics(Game& game);
void YearSummary(Game& game);
void PrintYearReport(Game& game);

}  // namespace game
