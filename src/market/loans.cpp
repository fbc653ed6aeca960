#include "market/market.hpp"

namespace market {

void WorldMarketLoans(game::Game&) {}

}  // namespace market
