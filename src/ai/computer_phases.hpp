// The phases of a computer country's turn, in the order PlayComputerTurn runs
// them. Private to the ai module; the tests drive the phases one by one.
#pragma once

#include "model/state.hpp"

namespace ai {

// The two values that live only for one computer turn.
struct TurnPlan {
  int strategy = 0;    // the turn strategy s: Strategy rounded
  int aggressive = 0;  // the aggressive flag a
};

// "Please Wait a Bit..." with its short pause.
void ShowWaitMessage(game::Game& game);
int TurnStrategyOf(const game::Game& game);

void SettleLoanAndTaxes(game::Game& game);
void ManageFood(game::Game& game, TurnPlan& plan);
void SpendOnArmyAndServices(game::Game& game, const TurnPlan& plan);
void EquipDraftAndResearch(game::Game& game, const TurnPlan& plan);
void SubsidiseIndustries(game::Game& game);
void GiveAttackOrders(game::Game& game, TurnPlan& plan);

}  // namespace ai
