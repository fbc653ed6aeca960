// The World Market as lender: interest, borrowing, repayment, the credit
// rating and the army it sends against debtors who will not repay.
#pragma once

#include "model/state.hpp"

namespace market {

void WorldMarketLoans(game::Game& game);

// What the World Market lends at most: 2 ^ rating x 100,000 + 1,000. The
// exponent is held at 1,000, which keeps the limit a finite amount (that also
// survives being normalised through its printed form) at any rating.
double CreditLimit(double creditRating);

}  // namespace market
