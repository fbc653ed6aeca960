// Armies: the army phase and its rules, battle plans, the battles of the end
// of the year, eliminations and victory, the year tables and the printed report.
#pragma once

#include "model/state.hpp"

namespace military {

void ArmyPhase(game::Game& game);
void BattlePlans(game::Game& game);

// Shared army rules; none shows anything.
// The soldiers one army unit needs: 200 less the country's technology rating.
double SoldiersPerUnit(const game::Game& game, int country);
// The recommended spending on the army's pay and on its operations and maintenance.
struct ArmyMinimums {
  double pay = 0;
  double operations = 0;
};
ArmyMinimums ComputeArmyMinimums(const game::TurnValues& turn);
void ApplyArmySpending(game::TurnValues& turn, double amount, double minimum);
void ApplyResearchAndDefense(game::Game& game, double research, double defense);
void DraftAndEquip(game::Game& game, double drafted);

// The battle pass: the attacks of CurrentCountry, and the closing notice.
void ResolveAttacks(game::Game& game);
void ResolveBattle(game::Game& game, int attacker, int defender);
void CloseBattleReport(game::Game& game);

// Eliminations; EliminateCountry ends the program (ProgramEnd) when one
// country or none is left.
void EliminationPass(game::Game& game);
void EliminateCountry(game::Game& game, int country, bool midYear);
int CountActiveCountries(const game::Game& game);
int LastActiveCountry(const game::Game& game);

}  // namespace military
