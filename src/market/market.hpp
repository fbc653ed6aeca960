// The World Market as lender: interest, borrowing, repayment, the credit
// rating and the army it sends against debtors who will not repay.
#pragma once

#include "game/state.hpp"

namespace market {

void WorldMarketLoans(game::Game& game);

}  // namespace market
