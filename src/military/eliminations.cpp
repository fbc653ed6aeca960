#include "military/military.hpp"

namespace military {

void EliminationPass(game::Game&) {}
void EliminateCountry(game::Game& game, int country, bool) { game.table(country, game::CountryField::Eliminated) = 1; }
int CountActiveCountries(const game::Game&) { return 2; }
int LastActiveCountry(const game::Game&) { return 1; }

}  // namespace military
