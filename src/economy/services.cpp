/*
 * Runs the yearly spending on government services: loans first, then the country's standing, a
 * recommended minimum and the question of how much to spend. The answer leaves the treasury and
 * moves the quality of services, both held in game.turn. The minimum follows from the population
 * and serves three times: as the default answer, as the measure for too small an amount, and as
 * the scale for the new quality.
 */
#include <cmath>

#include "console/prompts.hpp"
#include "economy/economy.hpp"
#include "market/market.hpp"

namespace economy {

namespace {

using console::kBlue;
using console::kLightRed;

void ShowHeading(console::Console& con) {
  console::SetNormalColors(con);
  console::ClearScreen(con);
  console::SetColor(con, kLightRed, kBlue);
  console::MoveCursor(con, 1, 1);
  console::PrintText(
      con, "*****  Government Services  -  Spending  ***************************************",
      true);
  console::SetNormalColors(con);
  console::PrintRepeated(con, '=', 80);
  console::MoveCursor(con, 3, 1);
  console::PrintText(con,
                     "Government Services Include :All; Municipal; Projects, Roads,\n"
                     " Public; Facillities, Medicare,Education, Social Security,\n"
                     " Unemployment,  ETC.",
                     true);
  console::PrintRepeated(con, '-', 80);
}

void ShowStanding(game::Game& game) {
  console::Console& con = game.con;
  const game::TurnValues& v = game.turn;
  console::MoveCursor(con, 12, 1);
  console::PrintFormatted(con, "Total Available Treasury  :  " + game.state.MoneyPicture,
                          {static_cast<double>(v.Treasury)});
  console::MoveCursor(con, 8, 1);
  // The total includes the soldiers, while ComputeServicesMinimum counts only v.Population, so the
  // minimum is not 500 times this figure.
  console::PrintFormatted(con, "Total Population  : " + game.state.CountPicture,
                          {static_cast<double>(v.Population) + v.Soldiers}, true);
  console::PrintFormatted(con, "Current Quality of Government Services :#### %",
                          {static_cast<double>(v.ServicesQuality)});
}

void ShowMinimum(game::Game& game, double minimum) {
  console::MoveCursor(game.con, 11, 1);
  console::PrintFormatted(
      game.con,
      game.state.RecommendedPrefix + " Minimum Amount to Spend : " + game.state.MoneyPicture,
      {minimum});
}

// At least half the treasury or half the minimum, at most the treasury. A
// treasury of less than a dollar (what buying food at a price with a
// fraction can leave) accepts 0: no whole amount would be accepted, and the
// turn could not go on.
double AskSpending(game::Game& game, double minimum) {
  console::Console& con = game.con;
  for (;;) {
    console::MoveCursor(con, 14, 1);
    console::PrintText(con, game.state.HowMuchPrefix + "Would You like to Spend ? ");
    // The default is the full minimum, without its fraction. If the treasury holds less than that,
    // accepting the default only brings the question back.
    const double amount =
        console::AskMoneyOrDefault(con, console::NumberToText(std::trunc(minimum)));
    const double treasury = game.turn.Treasury;
    if (amount < 0 || amount > treasury) continue;
    const bool lessThanADollar = amount == 0 && treasury < 1;
    // The lower of the two halves decides. With a minimum of 600, a treasury of 1,000 needs at
    // least 300, but a treasury of 400 needs only 200.
    if (!lessThanADollar && amount < treasury / 2 && amount < minimum / 2) {
      console::MoveCursor(con, 15, 1);
      console::PrintText(con, "You Must Spend More Than That !");
      continue;
    }
    return amount;
  }
}

}  // namespace

double ComputeServicesMinimum(const game::TurnValues& turn) {
  // 500 for each civilian: 1,000,000 people need 500,000,000.
  return turn.Population * 500.0;
}

void ApplyServicesSpending(game::TurnValues& v, double amount, double minimum) {
  // The new quality is the mean of the old one and this year's effort. From 80, spending the whole
  // minimum gives 90 and a quarter of it gives 65; four times the minimum counts as 200. The
  // minimum must be above 0, as it is the divisor.
  v.ServicesQuality = (v.ServicesQuality + std::sqrt(amount / minimum) * 100) / 2;
  v.Treasury = v.Treasury - amount;
}

void GovernmentServices(game::Game& game) {
  // Loans come before any figure is printed, so the screen and the spending limit use the treasury
  // as they leave it.
  market::WorldMarketLoans(game);
  ShowHeading(game.con);
  ShowStanding(game);
  // The screen offers, and weighs the spending against, the minimum as printed.
  const double minimum = console::NormaliseThroughText(ComputeServicesMinimum(game.turn));
  game::NormaliseTreasury(game);
  ShowMinimum(game, minimum);
  ApplyServicesSpending(game.turn, AskSpending(game, minimum), minimum);
}

}  // namespace economy
