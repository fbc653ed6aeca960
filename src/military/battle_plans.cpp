#include "military/military.hpp"

namespace military {

void BattlePlans(game::Game&) {}

}  // namespace military
