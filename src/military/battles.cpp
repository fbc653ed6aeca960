#include "military/military.hpp"

namespace military {

void ResolveAttacks(game::Game&) {}
void ResolveBattle(game::Game&, int, int) {}
void CloseBattleReport(game::Game&) {}

}  // namespace military
