// What the planner may know of the game: the figures every player sees. Its
// copy of the game has the rest replaced before a play-out.
#include <algorithm>
#include <cmath>
#include <utility>

#include "ai/planner.hpp"

namespace ai {

using enum game::CountryField;

namespace {

// Money and food another country holds are not shown: taken to be like the
// planner's own, for the size of its people.
constexpr game::CountryField kUnseenAmounts[] = {Treasury, Loan, EquipmentFund, NationalAssets,
                                                 FoodReserve};
// Nor are its rates, its food ration and its loan years: taken to be the planner's own.
constexpr game::CountryField kUnseenRates[] = {
    LoanInterestRate, TreasuryInterestRate, CorporateTaxRate, IncomeTaxRate,
    SalesTaxRate,     ImportDutyRate,       FoodRatio,        LoanLimitYears};

// The orders a country gave this year are secret until the battles: as if
// it had given none, its army as the year's statistics showed it.
void ForgetOrders(game::Game& g, int row) {
  const auto r = static_cast<size_t>(row);
  double sent = 0;
  for (double& order : g.AttackMatrix[r]) {
    sent += order;
    order = 0;
  }
  g.ArmyThisYear[r][1] += sent;
  g.table(row, ArmyEfficiency) = g.ArmyThisYear[r][0];
  g.table(row, ArmyUnits) = g.ArmyThisYear[r][1];
}

}  // namespace

void HideWhatItCannotSee(game::Game& g, int own) {
  const int n = game::CountryCountOf(g);
  const double people = std::max(1.0, static_cast<double>(g.turn.Population));
  const double ownAmount[] = {g.turn.Treasury, g.table(own, Loan), g.table(own, EquipmentFund),
                              g.table(own, NationalAssets), g.table(own, FoodReserve)};
  for (int row = 1; row <= n; ++row) {
    if (row == own) continue;
    ForgetOrders(g, row);
    g.table(row, FoodOfferUnits) = 0;
    g.table(row, FoodOfferPrice) = 0;
    if (g.table(row, Eliminated) == game::kOutOfTheGame) continue;
    const double scale = g.table(row, Population) / people;
    for (size_t k = 0; k < std::size(kUnseenAmounts); ++k)
      g.table(row, kUnseenAmounts[k]) = std::floor(ownAmount[k] * scale);
    for (const game::CountryField field : kUnseenRates) g.table(row, field) = g.table(own, field);
    g.table(row, SoldiersDrafted) = std::floor(g.table(row, Population) / 80);
  }
  // The order of the rest of the year's turns is not known either.
  for (int pos = n; pos > g.state.TurnPosition + 1; --pos) {
    const int span = pos - g.state.TurnPosition;
    const int other =
        g.state.TurnPosition + static_cast<int>(game::RandomUpTo(g, static_cast<float>(span)));
    std::swap(g.TurnOrder[static_cast<size_t>(pos)], g.TurnOrder[static_cast<size_t>(other)]);
  }
}

}  // namespace ai
