#include <algorithm>
#include <cmath>

#include "ai/ai.hpp"
#include "ai/computer_phases.hpp"
#include "console/prompts.hpp"
#include "economy/economy.hpp"
#include "market/market.hpp"
#include "military/military.hpp"

namespace ai {

using enum game::CountryField;

namespace {

// The working treasury T and population of the turn.
double Money(const game::Game& game) {
  return game.turn.Treasury;
}
double People(const game::Game& game) {
  return game.turn.Population;
}

void SetTreasury(game::Game& game, double value) {
  game.turn.Treasury = value;
}

// Money a rule would spend below 0 is not spent: a negative amount would take
// square roots of negative numbers further on.
double NotBelowZero(double amount) {
  return std::max(amount, 0.0);
}

// Loan and tax rates.

void SetAllTaxRates(game::Game& game, double rate) {
  for (int k = 0; k < 4; ++k) CurrentCell(game, game::TaxField(k)) = rate;
}

void CapHighTaxRates(game::Game& game) {
  for (int k = 0; k < 4; ++k) {
    double& rate = CurrentCell(game, game::TaxField(k));
    if (rate > 40) rate = 41;
  }
}

void RaiseTaxesForLoan(game::Game& game) {
  for (const game::CountryField field : {IncomeTaxRate, SalesTaxRate, ImportDutyRate})
    CurrentCell(game, field) += RandomUpTo(game, 3) + 1.0;
}

void LowerTaxesInSurplus(game::Game& game) {
  for (const game::CountryField field : {CorporateTaxRate, IncomeTaxRate})
    if (CurrentCell(game, field) > 27) CurrentCell(game, field) -= 3;
  CurrentCell(game, SalesTaxRate) -= 1;
  CurrentCell(game, ImportDutyRate) -= 1;
  if (CurrentCell(game, SalesTaxRate) < 10) {
    CurrentCell(game, SalesTaxRate) = 10;
    if (CurrentCell(game, ImportDutyRate) < 0) CurrentCell(game, ImportDutyRate) = 0;
  }
}

void UpdateLoan(game::Game& game, double debt, double creditLimit) {
  if (debt <= 0) {
    SetTreasury(game, Money(game) + std::fabs(debt));
    CurrentCell(game, Loan) = 0;
    CurrentCell(game, CreditRating) += 1;
    return;
  }
  CurrentCell(game, Loan) = debt;
  if (debt > creditLimit) CurrentCell(game, CreditRating) -= 1;
}

// Food.

void BuyFromWorldMarket(game::Game& game, double amount, double& foodAvailable) {
  foodAvailable += amount;
  SetTreasury(game, Money(game) - amount * game.table(0, FoodOfferPrice));
}

void OfferQuarterForSale(game::Game& game, double& foodAvailable) {
  CurrentCell(game, FoodOfferUnits) =
      std::floor(foodAvailable / 4 + CurrentCell(game, FoodOfferUnits));
  foodAvailable = foodAvailable * static_cast<double>(0.75f);
  CurrentCell(game, FoodOfferPrice) = 275.0 + RandomUpTo(game, 50);
}

// Army and government services.

double RandomlyAboveMinimum(game::Game& game, double armyMinimum) {
  return (RandomUpTo(game, 9) / 10.0 + static_cast<double>(0.9f)) * armyMinimum;
}

double ArmySpending(game::Game& game, double armyMinimum, double servicesMinimum) {
  const double t = Money(game);
  if (t < armyMinimum) return t / 2;
  if (t * static_cast<double>(0.1f) > armyMinimum) return RandomlyAboveMinimum(game, armyMinimum);
  if (t < servicesMinimum) return armyMinimum / 2;
  const double x = armyMinimum + static_cast<double>(0.75f) * servicesMinimum;
  if (t < x) return static_cast<double>(0.6f) * armyMinimum;
  if (t < 2 * x) return RandomlyAboveMinimum(game, armyMinimum);
  return t * static_cast<double>(0.2f);
}

double ServicesSpending(const game::Game& game, double servicesMinimum) {
  const double t = Money(game);
  if (t * static_cast<double>(0.7f) < servicesMinimum) return t * static_cast<double>(0.7f);
  if (t * static_cast<double>(0.5f) < servicesMinimum) return t * static_cast<double>(0.58f);
  return static_cast<double>(1.1f) * servicesMinimum;
}

// Equipment fund, research and defence.

// A country with a negative treasury sets nothing aside and the fund gives back
// what it holds: a negative fund would disband units to pay for itself.
void SetEquipmentFund(game::Game& game, const TurnPlan& plan) {
  const double target =
      NotBelowZero((plan.strategy / 6.0 + static_cast<double>(0.6f)) * Money(game));
  const double d = target - CurrentCell(game, EquipmentFund);
  CurrentCell(game, EquipmentFund) += d;
  SetTreasury(game, Money(game) - d);
}

// The money for research and defence, and what the treasury and the
// equipment fund keep: half the fund goes to research.
struct ArmyBudget {
  double research = 0;
  double defense = 0;
  double treasury = 0;
  double fund = 0;
};

// Defensive strategies buy only defence, aggressive ones mostly research.
ArmyBudget ResearchAndDefenseBudget(const game::Game& game, const TurnPlan& plan) {
  const double t = Money(game);
  ArmyBudget budget;
  if (plan.strategy < 0) {
    budget.defense = NotBelowZero(t / 4);
    budget.treasury = t * static_cast<double>(0.8f);
  } else if (plan.strategy == 0) {
    budget.defense = NotBelowZero(t / 5);
    budget.research = budget.defense / 2;
    budget.treasury = t * static_cast<double>(0.7f);
  } else {
    budget.defense = NotBelowZero(t * static_cast<double>(0.1f));
    budget.research = budget.defense * 2;
    budget.treasury = t * static_cast<double>(0.7f);
  }
  budget.fund = CurrentCell(game, EquipmentFund) / 2;
  budget.research += budget.fund;
  return budget;
}

}  // namespace

void ShowWaitMessage(game::Game& game) {
  console::PrintText(game.con, "Please Wait a Bit...");
  console::ClearToLineEnd(game.con);
  console::ShortPause(game.con, 2);
}

int TurnStrategyOf(const game::Game& game) {
  return static_cast<int>(std::nearbyint(CurrentCell(game, Strategy)));
}

void SettleLoanAndTaxes(game::Game& game) {
  const double creditLimit = market::CreditLimit(CurrentCell(game, CreditRating));
  double debt = std::min(
      CurrentCell(game, Loan) + CurrentCell(game, Loan) * CurrentCell(game, LoanInterestRate) / 100,
      game::kLargestLoan);
  const double surplus = Money(game) - 1000 * People(game);
  const bool largeSurplus = surplus > 250 * People(game);
  if (surplus < 0) {
    if (debt >= creditLimit) {
      SetAllTaxRates(game, 41);
    } else {
      // No more is borrowed than the single-precision treasury can hold.
      const double lent = std::min(std::fabs(surplus), console::kLargestSingle - Money(game));
      debt += lent;
      SetTreasury(game, Money(game) + lent);
      RaiseTaxesForLoan(game);
    }
  } else if (largeSurplus && debt > 0) {
    debt -= surplus;
    SetTreasury(game, Money(game) - surplus);
  }
  if (largeSurplus) LowerTaxesInSurplus(game);
  if (Money(game) + creditLimit < debt)
    CurrentCell(game, Eliminated) = game::kSurrendering;
  else
    CapHighTaxRates(game);
  UpdateLoan(game, debt, creditLimit);
}

void ManageFood(game::Game& game, TurnPlan& plan) {
  plan.aggressive = plan.strategy == 1 ? 1 : 0;
  const double harvest = economy::ComputeHarvest(
      CurrentCell(game, Land), CurrentCell(game, AgricultureIndustry), game.state.WeatherQuality);
  double foodAvailable = harvest + CurrentCell(game, FoodReserve);
  const double foodNeed = People(game);
  if (foodAvailable < foodNeed && CurrentCell(game, FoodOfferUnits) > 0) {
    foodAvailable += CurrentCell(game, FoodOfferUnits);
    CurrentCell(game, FoodOfferUnits) = 0;
  }
  const double worldPrice = game.table(0, FoodOfferPrice);
  const double r = RandomUpTo(game, 10);
  if (foodAvailable < foodNeed && worldPrice < 150 + r)
    BuyFromWorldMarket(game, foodNeed - foodAvailable + 50000, foodAvailable);
  else if (foodAvailable > 3 * foodNeed && plan.aggressive == 0)
    OfferQuarterForSale(game, foodAvailable);
  if (plan.aggressive == 1 && worldPrice < 110 && Money(game) > 1000 * People(game))
    BuyFromWorldMarket(game, People(game), foodAvailable);
  const double distributed = plan.aggressive == 0
                                 ? std::min(foodAvailable, static_cast<double>(1.5f) * foodNeed)
                                 : foodAvailable;
  CurrentCell(game, FoodReserve) = std::floor(foodAvailable - distributed);
  game.turn.FoodRatio = distributed;
}

void SpendOnArmyAndServices(game::Game& game, const TurnPlan& plan) {
  const double servicesMinimum = economy::ComputeServicesMinimum(game.turn);
  const military::ArmyMinimums minimums = military::ComputeArmyMinimums(game.turn);
  const double armyMinimum = minimums.pay + minimums.operations;
  double army = ArmySpending(game, armyMinimum, servicesMinimum);
  if (plan.strategy == -1) army *= static_cast<double>(0.94f);
  military::ApplyArmySpending(game.turn, NotBelowZero(army), armyMinimum);
  economy::ApplyServicesSpending(game.turn, NotBelowZero(ServicesSpending(game, servicesMinimum)),
                                 servicesMinimum);
}

void EquipDraftAndResearch(game::Game& game, const TurnPlan& plan) {
  const double drafted = std::floor(People(game) / 80);
  SetEquipmentFund(game, plan);
  military::DraftAndEquip(game, drafted);
  const ArmyBudget budget = ResearchAndDefenseBudget(game, plan);
  SetTreasury(game, budget.treasury);
  CurrentCell(game, EquipmentFund) = budget.fund;
  military::ApplyResearchAndDefense(game, budget.research, budget.defense);
}

void SubsidiseIndustries(game::Game& game) {
  const double other = (50.0 + RandomUpTo(game, 6)) * Money(game) / 100;
  economy::ApplyIndustrySubsidy(game, 3, NotBelowZero(other));
  economy::ApplyIndustrySubsidy(game, 1, NotBelowZero(Money(game) * static_cast<double>(0.45f)));
  economy::ApplyIndustrySubsidy(game, 2, NotBelowZero(Money(game)));
  economy::AdjustIndustryConditions(game);
}

void PlayComputerTurn(game::Game& game) {
  ShowWaitMessage(game);
  TurnPlan plan;
  plan.strategy = TurnStrategyOf(game);
  SettleLoanAndTaxes(game);
  ManageFood(game, plan);
  SpendOnArmyAndServices(game, plan);
  EquipDraftAndResearch(game, plan);
  SubsidiseIndustries(game);
  GiveAttackOrders(game, plan);
  game.continuity.LastTurnStrategy = plan.strategy;
  console::MoveCursor(game.con, 13, 5);
  console::WaitForEnter(game.con);
}

}  // namespace ai
