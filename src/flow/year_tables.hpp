// The tables that open and close a year, and the paper copy of the summary.
#pragma once

#include <array>

#include "model/state.hpp"

namespace game {

void ShowArmyStatistics(Game& game);
void YearSummary(Game& game);
void PrintYearReport(Game& game);

// A country's figures in the summary, on the screen and on paper: number,
// name, land, people, GNP per capita, the three industries, credit rating
// and services.
std::array<console::PictureValue, 10> SummaryFigures(const Game& game, int c);

}  // namespace game
