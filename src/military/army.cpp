#include "military/military.hpp"

namespace military {

void ArmyPhase(game::Game&) {}
void ComputeArmyMinimums(game::Game&) {}
void ApplyArmySpending(game::Game&, double, double) {}
void ApplyResearchAndDefense(game::Game&, double, double) {}
void DraftAndEquip(game::Game&, double) {}

}  // namespace military
