#include "economy/economy.hpp"

namespace economy {

void TaxRates(game::Game&) {}

}  // namespace economy
