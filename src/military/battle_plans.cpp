/*
 * Turns one player's keyed-in attack orders into entries of the attack matrix, which the battle
 * pass later reads by attacker and defender. A loop shows the units still free, asks for a target,
 * then for a number of units, and books the order, until the player enters 0 as the target or the
 * list is full. Booking lowers the free units at once, so the next round's display and limit
 * already allow for it.
 */
#include <string>

#include "console/prompts.hpp"
#include "military/military.hpp"

namespace military {

using enum game::CountryField;

namespace {

using console::kBlinkingYellow;
constexpr int kPromptRow = 16;
constexpr int kFirstOrderRow = 7;
// Orders fill rows 7 to 15 (7 + 9 - 1), so the ninth stands just above the prompt on row 16; a
// larger count would run into it.
constexpr int kMostOrders = 9;

size_t Index(int row) {
  return static_cast<size_t>(row);
}

void ClearPromptRow(game::Game& game) {
  console::ClearToLineEndAt(game.con, kPromptRow, 1);
}

void ShowHeader(game::Game& game) {
  console::Console& con = game.con;
  const size_t country = Index(game.state.CurrentCountry);
  console::TitleBarSplit(con, {"     Battle Plans for ", NameOf(game, game.state.CurrentCountry)});
  console::MoveCursor(con, 4, 1);
  console::PrintText(con, "Army Efficiency  :  ");
  // The battles compute with this same stored efficiency.
  console::PrintNumber(con, game.ArmyThisYear[country][0]);
  console::MoveCursor(con, 4, 41);
  console::PrintFormatted(con, "Weather :### %", {static_cast<int>(game.state.WeatherQuality)});
  console::MoveCursor(con, 6, 1);
  console::PrintRepeated(con, console::kDoubleRule, 80);
  ClearPromptRow(game);
}

void ShowFreeUnits(game::Game& game) {
  console::Console& con = game.con;
  console::MoveCursor(con, 5, 1);
  console::PrintText(con, "Army Units Still Available : ");
  console::PrintNumber(con, FreeUnits(game, game.state.CurrentCountry));
  console::ClearToLineEnd(con);
}

// The row is not cleared: the prompt is longer than anything shown there.
int AskTarget(game::Game& game) {
  console::Console& con = game.con;
  console::MoveCursor(con, kPromptRow, 1);
  console::PrintText(con, "Type the number of the Country to Attack, or <");
  console::PrintHighlighted(con, "Enter", kBlinkingYellow);
  console::PrintText(con, "> : ");
  return console::AskDigitOrZero(con);
}

void ShowNotActive(game::Game& game) {
  ClearPromptRow(game);
  console::PrintText(game.con, "That Number Is Not An Active Country !");
  console::Delay(game.con, platform::Millis(700));
}

// The caller must have dealt with 0 already, since it would pass the first test and index the
// table. The range test comes first so that a number beyond the last country never reaches the
// table; it is refused without a notice, as is the player's own country.
bool IsValidTarget(game::Game& game, int target) {
  if (target > game::CountryCountOf(game) || target == game.state.CurrentCountry) return false;
  if (game.table(target, Eliminated) == game::kOutOfTheGame) {
    ShowNotActive(game);
    return false;
  }
  return true;
}

// Units for one order, asked until they are 0 or no more than are still free.
int AskUnits(game::Game& game, int orderRow, int target) {
  console::Console& con = game.con;
  for (;;) {
    console::MoveCursor(con, orderRow, 1);
    console::PrintFormatted(con, "##  \\       \\   :", {target, NameOf(game, target)});
    ClearPromptRow(game);
    console::PrintText(con, "How many Units to send ? ");
    const int units = console::AskDigits(con, 5);
    // The separate test for 0 lets the player back out whatever the free count is.
    if (units == 0 || units <= FreeUnits(game, game.state.CurrentCountry)) return units;
  }
}

void RecordOrder(game::Game& game, int orderRow, int target, int units) {
  console::MoveCursor(game.con, orderRow, 21);
  console::PrintNumber(game.con, units);
  console::PrintText(game.con, "Units");
  // Units sent out no longer defend at home, because a defender fights with its free units.
  FreeUnits(game, game.state.CurrentCountry) -= units;
  // Adding lets a second order against the same country reinforce the first: 30 and then 20 units
  // make one attack of 50, though they use up two rows.
  game.AttackMatrix[Index(game.state.CurrentCountry)][Index(target)] += units;
}

}  // namespace

void BattlePlans(game::Game& game) {
  ShowHeader(game);
  int orders = 0;
  for (;;) {
    ShowFreeUnits(game);
    const int target = AskTarget(game);
    if (target == 0) return;
    if (!IsValidTarget(game, target)) continue;
    const int orderRow = kFirstOrderRow + orders;
    const int units = AskUnits(game, orderRow, target);
    // The order count stays as it is, so the next order reuses this row.
    if (units == 0) {
      console::ClearToLineEndAt(game.con, orderRow, 1);
      continue;
    }
    RecordOrder(game, orderRow, target, units);
    if (++orders == kMostOrders) {
      console::MoveCursor(game.con, kPromptRow, 1);
      console::WaitForEnter(game.con);
      return;
    }
  }
}

}  // namespace military
