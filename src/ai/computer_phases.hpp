// The phases of a computer country's turn, in the order PlayComputerTurn runs
// them. Private to the ai module; the tests drive the phases one by one.
#pragma once

#include "model/state.hpp"

namespace ai {

// The constants of the game's own rules.
inline const game::PolicyParameters kClassicParameters{};

// The two values that live only for one computer turn, and the constants the
// turn's rules use.
struct TurnPlan {
  int strategy = 0;    // the turn strategy s: Strategy rounded
  int aggressive = 0;  // the aggressive flag a
  const game::PolicyParameters* parameters = &kClassicParameters;
};

// "Please Wait a Bit..." with its short pause.
void ShowWaitMessage(game::Game& game);
int TurnStrategyOf(const game::Game& game);

void SettleLoanAndTaxes(game::Game& game, const game::PolicyParameters& p = kClassicParameters);
void ManageFood(game::Game& game, TurnPlan& plan);
void SpendOnArmyAndServices(game::Game& game, const TurnPlan& plan);
void EquipDraftAndResearch(game::Game& game, const TurnPlan& plan);
void SubsidiseIndustries(game::Game& game, const game::PolicyParameters& p = kClassicParameters);
void GiveAttackOrders(game::Game& game, TurnPlan& plan);

// The decisions of the turn after the waiting message, by the plan's
// constants: phases 2 to 7, every draw where the game's own rules make it.
void DecideTurn(game::Game& game, TurnPlan& plan);

}  // namespace ai
