// The update that ends every country's turn, human or computer: next year's
// treasury interest, the food ratio, the new GNP per capita, the World
// Market buying up a cheap food offer, and the working values written back.
#include <cmath>

#include "flow/cycle.hpp"

namespace game {

namespace {

using enum CountryField;

// Uses the GNP per capita the turn ends with, before it grows.
void FixTreasuryInterestRate(Game& game) {
  const double draw = RandomUpTo(game, 5);
  CurrentCell(game, TreasuryInterestRate) =
      static_cast<double>(game.turn.GnpPerCapita) / 1000 + draw + 1;
}

// The working FoodRatio held the food given out; one unit per inhabitant gives 1.1.
void ComputeFoodRatio(Game& game) {
  TurnValues& v = game.turn;
  const double population = v.Population;
  v.FoodRatio = (population / 10 + static_cast<double>(v.FoodRatio)) / population;
}

double EconomyFactor(const Game& game) {
  const CountryTable& t = game.table;
  const int c = game.state.CurrentCountry;
  return std::sqrt(t(c, DefenseIndustry) / 100) * std::sqrt(t(c, AgricultureIndustry) / 100) *
         FourthRoot(t(c, TechnologyRating) / 100) *
         FourthRoot(static_cast<double>(game.turn.FoodRatio)) *
         std::sqrt(75 / (t(c, CorporateTaxRate) + 35)) * std::sqrt(75 / (t(c, SalesTaxRate) + 60)) *
         std::sqrt(60 / (t(c, ImportDutyRate) + 40)) * FourthRoot(80 / (t(c, IncomeTaxRate) + 50));
}

void GrowGnpPerCapita(Game& game, double economyFactor) {
  TurnValues& v = game.turn;
  const double services = std::sqrt((static_cast<double>(v.ServicesQuality) + 2) / 100);
  const double other = CurrentCell(game, OtherIndustry);
  const double growth = FourthRoot(static_cast<double>(v.GnpPerCapita) * services * other / 100 *
                                   economyFactor / 7500);
  const double draw = RandomUpTo(game, 10);
  v.GnpPerCapita = 7500 * growth + draw;
}

// An offer below 45 plus a draw of 1 to 15 is bought whole at its asking price.
void SellCheapFoodOffer(Game& game) {
  const int c = game.state.CurrentCountry;
  const double units = game.table(c, FoodOfferUnits);
  if (units == 0) return;
  const double draw = RandomUpTo(game, 15);
  const double price = game.table(c, FoodOfferPrice);
  if (price >= 45 + draw) return;
  game.turn.Treasury = static_cast<double>(game.turn.Treasury) + units * price;
  game.table(c, FoodOfferUnits) = 0;
}

}  // namespace

void EndCountryTurn(Game& game) {
  FixTreasuryInterestRate(game);
  ComputeFoodRatio(game);
  GrowGnpPerCapita(game, EconomyFactor(game));
  SellCheapFoodOffer(game);
  StoreTurnValues(game);
}

}  // namespace game
