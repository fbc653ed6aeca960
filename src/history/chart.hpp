// The history chart: one figure over the years on the full screen, one
// colour and letter per country, the values in the game's number pictures.
#pragma once

#include <string>
#include <vector>

#include "console/console.hpp"
#include "history/history.hpp"

namespace history {

// Shows the chart of the figure; the keys named on its bottom row choose
// another figure, Enter, Esc or H leave it. The screen and the prompt state
// are as they were when it returns.
void ShowChart(console::Console& con, const History& history, Figure figure);

// The chart as a table for reading aloud: a heading, then per country its
// letter and name, the figure in its first and last year, its highest and
// its lowest.
std::vector<std::string> ChartTable(const History& history, Figure figure);

// Draws the chart of the figure into the console's screen.
void DrawChart(console::Console& con, const History& history, Figure figure);

}  // namespace history
