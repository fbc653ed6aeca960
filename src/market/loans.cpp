#include <algorithm>
#include <cmath>
#include <string>

#include "console/prompts.hpp"
#include "console/single.hpp"
#include "market/market.hpp"

namespace market {

using enum game::CountryField;

namespace {

using console::kBlinkingYellow;

// The figures of one visit to the loans screen.
struct LoanVisit {
  game::Game& game;
  double creditLimit = 0;
  double previousLoan = 0;  // the loan before this year's interest
  double interest = 0;
  double available = 0;
  double required = 0;
};

double& Cell(LoanVisit& v, game::CountryField field) {
  return game::CurrentCell(v.game, field);
}
double Treasury(const LoanVisit& v) {
  return v.game.turn.Treasury;
}

void ShowTitle(LoanVisit& v) {
  console::TitleBarSplit(v.game.con, {"     World Market Loans    (",
                                      NameOf(v.game, v.game.state.CurrentCountry), ")"});
}

// The year's interest joins the loan; a rating of 0 or below cancels the
// credit, after the interest has been charged at the old rate.
void ChargeTheYear(LoanVisit& v) {
  double& loan = Cell(v, Loan);
  loan = console::NormaliseThroughText(loan);
  v.creditLimit = CreditLimit(Cell(v, CreditRating));
  v.previousLoan = loan;
  if (loan > 0) {
    v.interest = loan * Cell(v, LoanInterestRate) / 100;
    loan = std::min(loan + v.interest, game::kLargestLoan);
  }
  if (Cell(v, CreditRating) <= 0) Cell(v, LoanInterestRate) = 0;
  v.available = v.creditLimit - loan;
}

void ShowStanding(LoanVisit& v) {
  console::Console& con = v.game.con;
  const std::string& money = v.game.state.MoneyPicture;
  const double rating = Cell(v, CreditRating);
  const double loan = v.previousLoan;
  console::MoveCursor(con, 4, 1);
  console::PrintFormatted(con, "Your Credit Rating  : #,###.#", {rating});
  console::MoveCursor(con, 5, 1);
  console::PrintFormatted(con, "Your Treasury  :  " + money, {Treasury(v)}, true);
  if (loan > 0) {
    console::MoveCursor(con, 6, 1);
    console::PrintFormatted(con, "Current Loan  : " + money, {loan});
    console::MoveCursor(con, 7, 1);
    console::PrintFormatted(con, "Interest      : " + money, {v.interest});
  }
  if (rating > 0) {
    console::MoveCursor(con, 4, 33);
    console::PrintFormatted(con, "Current Interest Rate  : ###.# %", {Cell(v, LoanInterestRate)});
  } else {
    console::MoveCursor(con, 7, 33);
    console::PrintText(con, "CREDIT CANCELLED !!!");
    if (Treasury(v) > 700000000 && loan > 0) {
      console::MoveCursor(con, 12, 1);
      console::PrintText(con, "The World Market will take Drastic Action unless you Repay !");
    }
  }
  if (rating > 0 && Cell(v, LoanInterestRate) > 0 && rating < 12) {
    console::MoveCursor(con, 12, 17);
    console::PrintText(con, "Your Credit Rating is Very Low! The World Market is Not Happy!");
  }
}

// The loan with its interest, and the label of what more may be borrowed.
void ShowTotalAndAvailable(LoanVisit& v) {
  console::Console& con = v.game.con;
  console::MoveCursor(con, 9, 1);
  if (v.previousLoan > 0) {
    console::MoveCursor(con, 8, 1);
    console::PrintFormatted(con, "TOTAL Amount   :   " + v.game.state.MoneyPicture,
                            {Cell(v, Loan)});
    console::MoveCursor(con, 9, 1);
    console::PrintText(con, "Additional ");
  }
  console::PrintText(con, "Amount of Loan Available  : ");
}

int AskChoice(LoanVisit& v) {
  console::Console& con = v.game.con;
  int16_t choice = 0;
  do {
    console::MoveCursor(con, 11, 33);
    console::PrintText(con, "Choose  :   <1> Take More loan, or <2> Pay Back, or <");
    console::PrintHighlighted(con, "Enter", kBlinkingYellow);
    console::PrintText(con, ">  :  ");
    choice = console::AskDigitOrZero(con);
  } while (choice > 2);
  return choice;
}

bool AskTakeLoan(LoanVisit& v) {
  console::Console& con = v.game.con;
  console::MoveCursor(con, 11, 33);
  console::PrintText(con, "Would you like to take out a loan  (<Y> or <N>) ?");
  return console::AskYesNo(con);
}

// The loan and the treasury grow by the same amount; the treasury is single
// precision, so no more is lent than it can still hold.
void Lend(LoanVisit& v, double amount) {
  const double lent = std::min(amount, console::kLargestSingle - Treasury(v));
  Cell(v, Loan) += lent;
  v.game.turn.Treasury = Treasury(v) + lent;
}

// The amount typed is single precision, so it is held against the available
// amount in that precision: the offered maximum, rounded up by the field
// editor, is then still taken, and the loan never grows past the available
// amount itself.
void Borrow(LoanVisit& v) {
  console::Console& con = v.game.con;
  for (;;) {
    v.available = console::NormaliseThroughText(v.available);
    console::MoveCursor(con, 11, 1);
    console::PrintFormatted(
        con, v.game.state.HowMuchPrefix + "to Take (Max. =" + v.game.state.MoneyPicture + "):",
        {v.available});
    const float amount =
        console::AskMoneyOrDefault(con, console::NumberToText(std::trunc(v.available)));
    if (amount <= console::HeldSingle(v.available)) {
      Lend(v, std::min(static_cast<double>(amount), v.available));
      return;
    }
  }
}

void ShowRequired(LoanVisit& v) {
  console::Console& con = v.game.con;
  v.required = console::NormaliseThroughText(std::abs(v.available));
  console::MoveCursor(con, 10, 1);
  console::PrintFormatted(
      con, v.game.state.RecommendedPrefix + "Amount to Repay  : " + v.game.state.MoneyPicture,
      {v.required}, true);
}

double AskRepayment(LoanVisit& v) {
  console::Console& con = v.game.con;
  console::PromptState& prompt = con.prompt;
  double& loan = Cell(v, Loan);
  for (;;) {
    loan = std::floor(console::NormaliseThroughText(loan));
    console::MoveCursor(con, 12, 1);
    console::PrintText(con, v.game.state.HowMuchPrefix + "to Pay Back ? ");
    console::ArmDoubleCheck(con, v.game.state.DoubleCheckOption, v.game.turn.Treasury);
    prompt.FieldWidth = 11;
    prompt.FieldMode = console::kAmountField;
    prompt.FieldPicture = v.game.state.MoneyPicture;
    prompt.DefaultAllowed = v.required > 0 ? 1 : 0;
    const double amount =
        console::EditField(con, console::NumberToText(std::trunc(v.required))).amount;
    if (amount <= loan && amount <= Treasury(v)) return amount;
  }
}

// The share of the treasury kept back from the repayment. With nothing left
// in the treasury there is no share to weigh, and the term counts as 0.
double KeptShare(double amount, double treasury) {
  return treasury == 0 ? 0 : 1 - amount / treasury;
}

// The rating as the remaining loan stands against the credit limit.
double RateRemainingLoan(LoanVisit& v, double rating, double amount) {
  const double loan = Cell(v, Loan);
  const double limit = v.creditLimit;
  if (loan > limit) {
    rating -= 2;
    if (loan > 1.5f * limit) {
      rating =
          rating - 2 - KeptShare(amount, Treasury(v)) * Cell(v, LoanLimitYears) - loan / limit * 3;
    }
    return rating;
  }
  const double bonus = amount / 500000000;
  if (amount > loan / 3 + v.interest) {
    rating += bonus;
    if (amount > loan / 2 + v.interest) {
      rating += bonus;
      if (amount >= loan) rating += bonus;
    }
  }
  return rating;
}

// A rich debtor who keeps its rating at 0 without repaying is sent the World
// Market's army; a country sent the larger force more than once gets more.
void ConsiderDrasticAction(LoanVisit& v, double amount) {
  const double treasury = Treasury(v);
  if (!(treasury / 3 > amount && amount < Cell(v, Loan) / 5)) return;
  const double first = RandomUpTo(v.game, 3);
  if (!((first + 7) * 100000000 < treasury)) return;
  const double second = RandomUpTo(v.game, 2);
  double& strategy = Cell(v, Strategy);
  double& order = v.game.AttackMatrix[0][static_cast<size_t>(v.game.state.CurrentCountry)];
  if (Cell(v, LoanLimitYears) > second) {
    Cell(v, LoanLimitYears) = 0;
    order = strategy * 90 + RandomUpTo(v.game, 10) + 30;
    strategy += 1;
  } else {
    order = strategy * 100 + 50 + RandomUpTo(v.game, 5);
  }
}

void SettleRepayment(LoanVisit& v, double amount) {
  double& loan = Cell(v, Loan);
  loan -= amount;
  v.game.turn.Treasury = Treasury(v) - amount;
  double rating = Cell(v, CreditRating);
  if (amount < v.required) {
    rating -= 1;
    if (amount < v.interest) rating -= 1;
  }
  if (loan < 10000) {
    loan = 0;
  } else if (amount == 0 && v.required > 0) {
    rating -= 2;
  }
  rating = RateRemainingLoan(v, rating, amount);
  if (rating <= 0) {
    rating = 0;
    ConsiderDrasticAction(v, amount);
  }
  Cell(v, CreditRating) = rating;
}

void Repay(LoanVisit& v) {
  SettleRepayment(v, AskRepayment(v));
}

}  // namespace

double CreditLimit(double creditRating) {
  constexpr double kHighestExponent = 1000;
  return std::pow(2.0, std::min(creditRating, kHighestExponent)) * 100000 + 1000;
}

void WorldMarketLoans(game::Game& game) {
  LoanVisit v{game};
  ShowTitle(v);
  ChargeTheYear(v);
  ShowStanding(v);
  ShowTotalAndAvailable(v);
  if (v.available <= 0) {
    console::PrintText(game.con, "  NONE.");
    Cell(v, LoanLimitYears) += 1;
    ShowRequired(v);
    Repay(v);
    return;
  }
  Cell(v, LoanLimitYears) = 0;
  console::PrintFormatted(game.con, game.state.MoneyPicture, {v.available});
  if (Cell(v, Loan) > 0) {
    const int choice = AskChoice(v);
    if (choice == 1) Borrow(v);
    if (choice == 2) Repay(v);
    return;
  }
  Cell(v, CreditRating) = std::min(Cell(v, CreditRating) * 1.02f + 0.5, game::kLargestCreditRating);
  if (AskTakeLoan(v)) Borrow(v);
}

}  // namespace market
