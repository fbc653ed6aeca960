/*
 * Makes a computer country's decisions for one turn. The spending phases share the treasury in
 * game.turn, each starting from what the one before it left, so the order in DecideTurn sets which
 * need is met first. Small helpers work out an amount or move money, and the phases hand the
 * results to the military and economy modules. Random draws come from the game's own generator, so
 * a draw added, dropped or moved changes those after it.
 */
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

void CapHighTaxRates(game::Game& game, const game::PolicyParameters& p) {
  for (int k = 0; k < 4; ++k) {
    double& rate = CurrentCell(game, game::TaxField(k));
    // A rate over the ceiling lands one point above it, the value SetAllTaxRates also gives. With
    // a ceiling of 26, 30 becomes 27 while 26 is left alone.
    if (rate > p.taxCeiling) rate = p.taxCeiling + 1;
  }
}

// Each rate takes its own draw, in the listed order; the corporate rate is not raised.
void RaiseTaxesForLoan(game::Game& game, const game::PolicyParameters& p) {
  for (const game::CountryField field : {IncomeTaxRate, SalesTaxRate, ImportDutyRate})
    CurrentCell(game, field) += RandomUpTo(game, 3) + p.taxRiseBase;
}

void LowerTaxesInSurplus(game::Game& game, const game::PolicyParameters& p) {
  for (const game::CountryField field : {CorporateTaxRate, IncomeTaxRate})
    if (CurrentCell(game, field) > p.taxCutAbove) CurrentCell(game, field) -= p.taxCut;
  CurrentCell(game, SalesTaxRate) -= p.minorTaxCut;
  CurrentCell(game, ImportDutyRate) -= p.minorTaxCut;
  if (CurrentCell(game, SalesTaxRate) < p.salesTaxFloor) {
    CurrentCell(game, SalesTaxRate) = p.salesTaxFloor;
    if (CurrentCell(game, ImportDutyRate) < 0) CurrentCell(game, ImportDutyRate) = 0;
  }
}

void UpdateLoan(game::Game& game, double debt, double creditLimit) {
  // A negative debt means SettleLoanAndTaxes paid in more than was owed, and the excess goes back.
  // Owing 300 with a surplus of 1000 gives -700, so 700 returns. A debt of exactly 0, as with no
  // loan, raises the credit rating too.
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

void OfferQuarterForSale(game::Game& game, double& foodAvailable, const game::PolicyParameters& p) {
  // Units already on offer stay there, and the price drawn below covers old and new units alike.
  CurrentCell(game, FoodOfferUnits) =
      std::floor(foodAvailable / p.offerDivisor + CurrentCell(game, FoodOfferUnits));
  foodAvailable = foodAvailable * p.offerKeep;
  CurrentCell(game, FoodOfferPrice) = p.offerPriceBase + RandomUpTo(game, 50);
}

// Army and government services.

double RandomlyAboveMinimum(game::Game& game, double armyMinimum, const game::PolicyParameters& p) {
  // Despite the name, a small base can give less than the minimum: a draw of 5 with a base of 0.37
  // gives 0.87 of it.
  return (RandomUpTo(game, 9) / 10.0 + p.armyAboveMinimumBase) * armyMinimum;
}

double ArmySpending(game::Game& game, double armyMinimum, double servicesMinimum,
                    const game::PolicyParameters& p) {
  const double t = Money(game);
  // The tests must stay in this order, as each relies on the earlier ones having failed. With both
  // minimums 100 and the tuned shares, x is about 123: a treasury of 80 gives 40, 110 gives 92,
  // 200 a random multiple of the minimum, 400 gives 8, and above 5000 it is the random multiple
  // again. A negative treasury gives a negative amount, which the caller raises to 0.
  if (t < armyMinimum) return t / 2;
  if (t * p.armyRichShare > armyMinimum) return RandomlyAboveMinimum(game, armyMinimum, p);
  if (t < servicesMinimum) return armyMinimum / 2;
  const double x = armyMinimum + p.armyServicesShare * servicesMinimum;
  if (t < x) return p.armyLowShare * armyMinimum;
  if (t < 2 * x) return RandomlyAboveMinimum(game, armyMinimum, p);
  return t * p.armyHighShare;
}

double ServicesSpending(const game::Game& game, double servicesMinimum,
                        const game::PolicyParameters& p) {
  const double t = Money(game);
  // With a minimum of 100 and the tuned shares, a treasury of 100 gives 88, 150 gives 122, and 200
  // reaches the fixed target of 134.
  if (t * p.servicesLowShare < servicesMinimum) return t * p.servicesLowShare;
  if (t * p.servicesMidShare < servicesMinimum) return t * p.servicesMidSpend;
  return p.servicesTarget * servicesMinimum;
}

// Equipment fund, research and defence.

// A country with a negative treasury sets nothing aside and the fund gives back
// what it holds: a negative fund would disband units to pay for itself.
void SetEquipmentFund(game::Game& game, const TurnPlan& plan) {
  const game::PolicyParameters& p = *plan.parameters;
  const double target =
      NotBelowZero((plan.strategy / p.fundPerStrategyDivisor + p.fundBase) * Money(game));
  // Only the difference moves between treasury and fund. At strategy 0 with a tuned base of 0.422,
  // a treasury of 1000 and a fund of 300 give a target of 422, so 122 moves and 878 stays.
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
  const game::PolicyParameters& p = *plan.parameters;
  const double t = Money(game);
  ArmyBudget budget;
  if (plan.strategy < 0) {
    budget.defense = NotBelowZero(t / p.defensiveDefenseDivisor);
    // What the treasury keeps is a share of its own, not t less the spending, so changing a
    // divisor leaves it as it was.
    budget.treasury = t * p.defensiveKeep;
  } else if (plan.strategy == 0) {
    budget.defense = NotBelowZero(t / p.regularDefenseDivisor);
    budget.research = budget.defense / p.regularResearchDivisor;
    budget.treasury = t * p.regularKeep;
  } else {
    budget.defense = NotBelowZero(t * p.aggressiveDefenseShare);
    budget.research = budget.defense * p.aggressiveResearchFactor;
    budget.treasury = t * p.aggressiveKeep;
  }
  // This half is added on every branch, so a defensive turn also pays for research when the fund
  // holds money.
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
  // In the default rounding mode halves go to the even number: 0.5 gives 0 and 1.5 gives 2.
  return static_cast<int>(std::nearbyint(CurrentCell(game, Strategy)));
}

void SettleLoanAndTaxes(game::Game& game, const game::PolicyParameters& p) {
  const double creditLimit = market::CreditLimit(CurrentCell(game, CreditRating));
  double debt = std::min(
      CurrentCell(game, Loan) + CurrentCell(game, Loan) * CurrentCell(game, LoanInterestRate) / 100,
      game::kLargestLoan);
  const double surplus = Money(game) - p.reservePerHead * People(game);
  const bool largeSurplus = surplus > p.largeSurplusPerHead * People(game);
  if (surplus < 0) {
    // A country already at its limit gets no new loan and raises all four taxes instead; the
    // shortfall stays in the treasury.
    if (debt >= creditLimit) {
      SetAllTaxRates(game, p.taxCeiling + 1);
    } else {
      // No more is borrowed than the single-precision treasury can hold.
      const double lent = std::min(std::fabs(surplus), console::kLargestSingle - Money(game));
      debt += lent;
      SetTreasury(game, Money(game) + lent);
      RaiseTaxesForLoan(game, p);
    }
  } else if (largeSurplus && debt > 0) {
    // The whole surplus is paid in even when the debt is smaller; UpdateLoan at the end returns
    // the excess, so it must run after this.
    debt -= surplus;
    SetTreasury(game, Money(game) - surplus);
  }
  if (largeSurplus) LowerTaxesInSurplus(game, p);
  // Treasury and credit together cannot cover the debt, so the country surrenders.
  if (Money(game) + creditLimit < debt)
    CurrentCell(game, Eliminated) = game::kSurrendering;
  else
    CapHighTaxRates(game, p);
  UpdateLoan(game, debt, creditLimit);
}

void ManageFood(game::Game& game, TurnPlan& plan) {
  const game::PolicyParameters& p = *plan.parameters;
  // Set here from the strategy, whatever the caller left in it; only a strategy of exactly 1
  // counts.
  plan.aggressive = plan.strategy == 1 ? 1 : 0;
  const double harvest = economy::ComputeHarvest(
      CurrentCell(game, Land), CurrentCell(game, AgricultureIndustry), game.state.WeatherQuality);
  double foodAvailable = harvest + CurrentCell(game, FoodReserve);
  const double foodNeed = People(game);
  // In a shortage the country takes back its own unsold offer before it pays for food on the world
  // market.
  if (foodAvailable < foodNeed && CurrentCell(game, FoodOfferUnits) > 0) {
    foodAvailable += CurrentCell(game, FoodOfferUnits);
    CurrentCell(game, FoodOfferUnits) = 0;
  }
  const double worldPrice = game.table(0, FoodOfferPrice);
  // Drawn even when no food is needed, so the number of draws does not depend on the shortage.
  const double r = RandomUpTo(game, 10);
  if (foodAvailable < foodNeed && worldPrice < p.worldBuyPrice + r)
    BuyFromWorldMarket(game, foodNeed - foodAvailable + p.buyBuffer, foodAvailable);
  else if (foodAvailable > p.offerAbove * foodNeed && plan.aggressive == 0)
    OfferQuarterForSale(game, foodAvailable, p);
  if (plan.aggressive == 1 && worldPrice < p.cheapBuyPrice &&
      Money(game) > p.reservePerHead * People(game))
    BuyFromWorldMarket(game, People(game), foodAvailable);
  // An aggressive country hands out everything and keeps no reserve. Others stop at a share of the
  // need: with 2500 units, a need of 1000 and a share of 1.94, 1940 go out and 560 stay.
  const double distributed =
      plan.aggressive == 0 ? std::min(foodAvailable, p.distributeShare * foodNeed) : foodAvailable;
  CurrentCell(game, FoodReserve) = std::floor(foodAvailable - distributed);
  // Holds the amount of food handed out, not a ratio, at this point.
  game.turn.FoodRatio = distributed;
}

void SpendOnArmyAndServices(game::Game& game, const TurnPlan& plan) {
  // Both minimums are taken before any spending, while ServicesSpending below reads the treasury
  // after the army's spending has been applied.
  const double servicesMinimum = economy::ComputeServicesMinimum(game.turn);
  const military::ArmyMinimums minimums = military::ComputeArmyMinimums(game.turn);
  const double armyMinimum = minimums.pay + minimums.operations;
  const game::PolicyParameters& p = *plan.parameters;
  double army = ArmySpending(game, armyMinimum, servicesMinimum, p);
  if (plan.strategy == -1) army *= p.defensiveArmyCut;
  military::ApplyArmySpending(game.turn, NotBelowZero(army), armyMinimum);
  economy::ApplyServicesSpending(
      game.turn, NotBelowZero(ServicesSpending(game, servicesMinimum, p)), servicesMinimum);
}

void EquipDraftAndResearch(game::Game& game, const TurnPlan& plan) {
  const double drafted = std::floor(People(game) / 80);
  // The fund is set before the draft, and the budget is worked out after it from what both have
  // left.
  SetEquipmentFund(game, plan);
  military::DraftAndEquip(game, drafted);
  const ArmyBudget budget = ResearchAndDefenseBudget(game, plan);
  SetTreasury(game, budget.treasury);
  CurrentCell(game, EquipmentFund) = budget.fund;
  military::ApplyResearchAndDefense(game, budget.research, budget.defense);
}

void SubsidiseIndustries(game::Game& game, const game::PolicyParameters& p) {
  const double other = (p.otherIndustryBase + RandomUpTo(game, 6)) * Money(game) / 100;
  economy::ApplyIndustrySubsidy(game, 3, NotBelowZero(other));
  economy::ApplyIndustrySubsidy(game, 1, NotBelowZero(Money(game) * p.defenseIndustryShare));
  // Each subsidy is worked out from the treasury at that moment, so this one, offering all of it,
  // has to come last.
  economy::ApplyIndustrySubsidy(game, 2, NotBelowZero(Money(game)));
  economy::AdjustIndustryConditions(game);
}

void DecideTurn(game::Game& game, TurnPlan& plan) {
  SettleLoanAndTaxes(game, *plan.parameters);
  ManageFood(game, plan);
  SpendOnArmyAndServices(game, plan);
  EquipDraftAndResearch(game, plan);
  SubsidiseIndustries(game, *plan.parameters);
  GiveAttackOrders(game, plan);
}

}  // namespace ai
