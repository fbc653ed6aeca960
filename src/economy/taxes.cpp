// The tax screen of a human turn: the four rates, each changeable up to 60 %.
#include <string>

#include "console/prompts.hpp"
#include "economy/economy.hpp"

namespace economy {

namespace {

using console::kBlinkingYellow;
using console::kBlue;
using console::kLightRed;
// The message in AskNewRate spells this number out, so both must change together.
constexpr int kHighestRate = 60;

// Turns the number typed, 1 to 4, into a tax field counted from 0. The result refers to the
// country's own cell, so assigning to it changes the rate at once. Callers must keep choice within
// that range.
double& Rate(game::Game& game, int choice) {
  return game::CurrentCell(game, game::TaxField(choice - 1));
}

void ShowHeading(game::Game& game) {
  console::Console& con = game.con;
  console::SetColor(con, kLightRed, kBlue);
  console::PrintText(con, "*** Tax Rates:  (");
  console::PrintText(con, NameOf(game, game.state.CurrentCountry));
  console::PrintText(con, ")");
  // The stars start at a fixed column, whatever the length of the country's name before them.
  console::TabTo(con, 28);
  console::PrintRepeated(con, '*', 51, true);
  console::SetNormalColors(con);
  console::PrintRepeated(con, '=', 80, true);
}

void ShowTreasuryAndGnp(game::Game& game) {
  console::Console& con = game.con;
  console::MoveCursor(con, 10, 4);
  console::PrintFormatted(con, "Treasury :" + game.state.MoneyPicture,
                          {static_cast<double>(game.turn.Treasury)});
  console::MoveCursor(con, 10, 44);
  console::PrintFormatted(con, "GNP/c : $##,###", {static_cast<double>(game.turn.GnpPerCapita)});
}

void ShowIndustryConditions(game::Game& game) {
  console::Console& con = game.con;
  console::MoveCursor(con, 13, 1);
  console::PrintText(con, "------Industry Conditions : ");
  console::PrintRepeated(con, '-', 35);
  console::MoveCursor(con, 14, 1);
  const std::string picture =
      std::string("\\         \\  : ####  ") + static_cast<char>(console::kFullBlock) + " ";
  // Industries are counted from 0 here, as IndustryField expects, and the three entries follow one
  // another on row 14.
  for (int k = 0; k < 3; ++k)
    console::PrintFormatted(con, picture,
                            {game::IndustryNames[static_cast<size_t>(k)],
                             game::CurrentCell(game, game::IndustryField(k))});
  console::MoveCursor(con, 9, 1);
  console::PrintRepeated(con, '-', 80);
}

// Called again before each question, so a changed rate appears at once; the treasury and the
// conditions are drawn only once. TaxNames and TaxField must keep the same order, or a name would
// stand beside another tax's rate.
void ShowRates(game::Game& game) {
  console::Console& con = game.con;
  console::MoveCursor(con, 4, 1);
  for (int k = 1; k <= 4; ++k) {
    console::PrintNumber(con, k);
    console::PrintText(con, game::TaxNames[static_cast<size_t>(k - 1)]);
    console::PrintNumber(con, Rate(game, k));
    console::PrintText(con, "%  ");
    console::PrintToNextZone(con);
  }
}

// Shown on row 6: the cursor-up character lifts it from row 7.
int16_t AskChoice(game::Game& game) {
  console::Console& con = game.con;
  console::MoveCursor(con, 7, 1);
  console::PrintText(con, std::string(1, static_cast<char>(console::kCursorUp)) +
                              "Input the Proper Number to Change, or <");
  console::PrintHighlighted(con, "Enter", kBlinkingYellow);
  console::PrintText(con, ">  :  ");
  return console::AskDigitOrZero(con);
}

// The message stays on row 8 until a rate is accepted.
int AskNewRate(game::Game& game) {
  console::Console& con = game.con;
  for (;;) {
    console::ClearToLineEndAt(con, 7, 1);
    console::PrintText(con, "New Rate  :  ");
    const int16_t rate = console::AskDigits(con, 2);
    // Of the two digits asked for, 61 to 99 are refused and 0 is a valid rate. There is no way to
    // cancel: the loop ends only with an accepted rate.
    if (rate <= kHighestRate) return rate;
    console::MoveCursor(con, 8, 1);
    console::PrintText(con, "Maximum is 60 % !");
  }
}

}  // namespace

// Enter or 0 leaves the screen, and each change made before that stands. The rates set here feed
// ComputeTaxes, and those above 40 can drag the industries down in AdjustIndustryConditions.
void TaxRates(game::Game& game) {
  console::Console& con = game.con;
  console::WaitForEnter(con);
  console::SetNormalColors(con);
  console::ClearScreen(con);
  ShowHeading(game);
  ShowTreasuryAndGnp(game);
  ShowIndustryConditions(game);
  for (;;) {
    ShowRates(game);
    const int choice = AskChoice(game);
    if (choice == 0) return;
    // Digits 5 to 9 must not reach Rate, which has no field for them; the question is simply asked
    // again.
    if (choice > 4) continue;
    Rate(game, choice) = AskNewRate(game);
    // Cleared only after a rate is accepted: row 7 held the rate question, and row 8 may still
    // show the maximum from a refused answer.
    console::ClearToLineEndAt(con, 7, 1);
    console::ClearToLineEndAt(con, 8, 1);
  }
}

}  // namespace economy
