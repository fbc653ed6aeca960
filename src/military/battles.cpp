// The battle pass at the end of the year: every attack order is fought on
// the table (the turn working values are not in use then), and shown one
// battle per screen or all on one page.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "console/prompts.hpp"
#include "military/military.hpp"

namespace military {

namespace {

using enum game::CountryField;

// The short pause before each battle of the normal report.
constexpr platform::Millis kBattlePause{40};

// How the two armies came out of the clash, before anything is taken.
struct Clash {
  double defenderLeft = 0;
  double attackerLeft = 0;
  double overrun = 0;
};

// What one battle destroyed and took.
struct BattleOutcome {
  double attackerLosses = 0;
  double defenderLosses = 0;  // counts the defender's two extra units
  double casualties = 0;
  double landTaken = 0;
};

bool SinglePage(const game::Game& game) {
  return game.state.SinglePageBattleOption == 1;
}

double StartEfficiency(const game::Game& game, int country) {
  return game.ArmyThisYear[static_cast<size_t>(country)][0];
}

void ShowOpeningLines(game::Game& game, int attacker, int defender, double sent, double free) {
  console::Console& con = game.con;
  if (SinglePage(game)) {
    // Printed at row 3, column 33, the header does not fit and stands on row 4.
    console::MoveCursor(con, 3, 33);
    console::PrintText(con, "Attacker    Units    Defender      Units  :   A-dstr D-dstr   Land");
    console::MoveCursor(con, 4 + defender, 1);
    console::PrintFormatted(con, "\\       \\ #####      \\         \\ #####    :  ",
                            {NameOf(game, attacker), sent, NameOf(game, defender), free});
    return;
  }
  console::Delay(con, kBattlePause);
  console::ClearToLineEndAt(con, 4, 1);
  console::PrintText(con, "BATTLE  : ");
  console::ClearToLineEndAt(con, 6, 1);
  console::PrintText(con, NameOf(game, attacker));
  console::PrintText(con, " On the Offence With");
  console::PrintNumber(con, sent);
  console::PrintText(con, "Units,");
  console::ClearToLineEndAt(con, 7, 1);
  console::PrintText(con, "Against ");
  console::PrintText(con, NameOf(game, defender));
  console::PrintText(con, " With");
  console::PrintNumber(con, free);
  console::PrintText(con, "Units : ");
}

void ShowNoLand(game::Game& game, int defender) {
  console::Console& con = game.con;
  if (SinglePage(game)) {
    console::PrintText(con, "   No More Land !");
    return;
  }
  console::MoveCursor(con, 9, 1);
  console::PrintText(con, std::string(1, static_cast<char>(console::kCursorDown)));
  console::PrintText(con, NameOf(game, defender));
  console::PrintText(con, " Has No More Land !!");
  console::MoveCursor(con, 13, 1);
  console::PrintRepeated(con, console::kFullBlock, 80);
  console::MoveCursor(con, 12, 17);
  console::WaitForEnter(con);
}

void ShowResults(game::Game& game, int attacker, int defender, const BattleOutcome& outcome) {
  console::Console& con = game.con;
  const double shownDefenderLosses = std::max(outcome.defenderLosses - 2, 0.0);
  if (SinglePage(game)) {
    console::PrintFormatted(con, "#####  #####  ##,###",
                            {outcome.attackerLosses, shownDefenderLosses, outcome.landTaken});
    return;
  }
  console::ClearToLineEndAt(con, 9, 1);
  console::PrintText(con, NameOf(game, attacker));
  console::PrintText(con, " Units Destroyed  : ");
  console::PrintNumber(con, outcome.attackerLosses, true);
  if (shownDefenderLosses > 0) {
    console::ClearToLineEnd(con);
    console::PrintText(con, NameOf(game, defender));
    console::PrintText(con, " Units Destroyed  : ");
    console::PrintNumber(con, shownDefenderLosses, true);
  }
  console::ClearToLineEnd(con);
  console::PrintText(con, "Land Taken over by ");
  console::PrintText(con, NameOf(game, attacker));
  console::PrintText(con, "  :   ");
  console::PrintNumber(con, outcome.landTaken);
  console::PrintText(con, " Sq. km", true);
  console::ClearToLineEnd(con);
  console::PrintText(con, NameOf(game, defender));
  console::PrintText(con, " Civilian Casualties :");
  console::PrintFormatted(con, game.state.CountPicture, {outcome.casualties}, true);
  console::MoveCursor(con, 13, 17);
  console::WaitForEnter(con);
}

// The single page pauses after its ninth battle and after every eighth one
// from then on.
void CheckPage(game::Game& game) {
  if (game.continuity.BattleCount != 9) return;
  game.continuity.BattleCount = 1;
  console::MoveCursor(game.con, 12, 17);
  console::WaitForEnter(game.con);
  console::MoveCursor(game.con, 13, 1);
  console::PrintRepeated(game.con, console::kFullBlock, 80);
}

double AttackKill(game::Game& game, int attacker, int defender, double sent) {
  const double r = RandomUpTo(game, 16);
  const double force = sent * StartEfficiency(game, attacker) / 100 * (92 + r) / 100 *
                       std::sqrt(game.state.WeatherQuality / 100.0);
  // An attack without efficiency destroys nothing, whatever the defence.
  if (force == 0) return 0;
  return std::floor(force / (game.table(defender, DefensiveStrength) / 100));
}

double DefenceKill(game::Game& game, int defender, double defending) {
  const double r = RandomUpTo(game, 20);
  return std::floor(defending * StartEfficiency(game, defender) / 100 * (90 + r) / 100);
}

Clash Engage(double sent, double defending, double attackKill, double defenceKill) {
  Clash clash{defending - attackKill, sent - defenceKill, attackKill};
  if (clash.defenderLeft < 0) {
    clash.overrun = -clash.defenderLeft;
    clash.defenderLeft = 0;
  }
  return clash;
}

// Civilians killed when the defence is broken, never more than there are.
double KillCivilians(game::CountryTable& table, int defender, double killed) {
  if (killed > table(defender, Population)) {
    killed = table(defender, Population);
    table(defender, Population) = 0;
  } else {
    table(defender, Population) -= killed;
  }
  return killed;
}

// The land taken, and the same share of the defender's people, soldiers,
// assets and treasury, which nobody gains.
void TakeLand(game::CountryTable& table, int attacker, int defender, BattleOutcome& outcome) {
  outcome.landTaken = std::min(std::floor(outcome.defenderLosses * 2 + outcome.casualties / 60),
                               table(defender, Land));
  const double share = outcome.landTaken / table(defender, Land);
  const double people = table(defender, Population) * share;
  outcome.casualties += people;
  table(defender, Population) -= people;
  for (const game::CountryField field : {Soldiers, NationalAssets, Treasury})
    table(defender, field) -= table(defender, field) * share;
  table(defender, CreditRating) -= share * 10;
  table(attacker, Land) += outcome.landTaken;
  table(defender, Land) -= outcome.landTaken;
}

BattleOutcome FightForLand(game::Game& game, int attacker, int defender, double sent,
                           double defending, const Clash& clash) {
  game::CountryTable& table = game.table;
  BattleOutcome outcome;
  const double attackerLeft = std::max(clash.attackerLeft, 0.0);
  outcome.attackerLosses = sent - attackerLeft;
  outcome.defenderLosses = defending - clash.defenderLeft;
  table(defender, ArmyUnits) -= outcome.defenderLosses;
  FreeUnits(game, defender) = clash.defenderLeft;
  if (clash.defenderLeft == 0) {
    outcome.casualties = KillCivilians(table, defender, clash.overrun * 500);
    outcome.attackerLosses = std::min(outcome.attackerLosses + clash.overrun, sent);
  }
  table(defender, ArmyUnits) = std::max(table(defender, ArmyUnits), 0.0);
  table(attacker, ArmyUnits) -= outcome.attackerLosses;
  TakeLand(table, attacker, defender, outcome);
  table(attacker, ArmyUnits) = std::max(table(attacker, ArmyUnits), 0.0);
  return outcome;
}

// The clash of the armies and what it cost the defender; nothing when the
// defender has no land left to take. The defender fights with two units more
// than it has at home.
std::optional<BattleOutcome> FightBattle(game::Game& game, int attacker, int defender,
                                         double sent) {
  FreeUnits(game, defender) += 2;
  const double defending = FreeUnits(game, defender);
  const double attackKill = AttackKill(game, attacker, defender, sent);
  const double defenceKill = DefenceKill(game, defender, defending);
  const Clash clash = Engage(sent, defending, attackKill, defenceKill);
  if (game.table(defender, Land) == 0) {
    FreeUnits(game, defender) = 0;
    return std::nullopt;
  }
  return FightForLand(game, attacker, defender, sent, defending, clash);
}

// Units left without enough soldiers are manned again with fresh ones.
void ReManUnits(game::Game& game, int country) {
  const double perUnit = SoldiersPerUnit(game, country);
  const double units = game.table(country, ArmyUnits);
  if (game.table(country, Soldiers) < perUnit * units)
    game.table(country, Soldiers) = (perUnit + RandomUpTo(game, 5)) * units;
}

void ApplySoldierLosses(game::Game& game, int attacker, int defender,
                        const BattleOutcome& outcome) {
  game.table(defender, Soldiers) -= (outcome.defenderLosses - 2) * SoldiersPerUnit(game, defender);
  ReManUnits(game, defender);
  game.table(attacker, Soldiers) -= SoldiersPerUnit(game, attacker) * outcome.attackerLosses;
  ReManUnits(game, attacker);
}

}  // namespace

void ResolveAttacks(game::Game& game) {
  const int attacker = game.state.CurrentCountry;
  for (int defender = 1; defender <= game::CountryCountOf(game); ++defender) {
    if (defender == attacker || game.table(defender, Eliminated) == game::kOutOfTheGame) continue;
    if (game.AttackMatrix[static_cast<size_t>(attacker)][static_cast<size_t>(defender)] == 0)
      continue;
    ResolveBattle(game, attacker, defender);
  }
}

void ResolveBattle(game::Game& game, int attacker, int defender) {
  const double sent =
      game.AttackMatrix[static_cast<size_t>(attacker)][static_cast<size_t>(defender)];
  ShowOpeningLines(game, attacker, defender, sent, FreeUnits(game, defender));
  ++game.continuity.BattleCount;
  const std::optional<BattleOutcome> outcome = FightBattle(game, attacker, defender, sent);
  if (!outcome) {
    ShowNoLand(game, defender);
    if (SinglePage(game)) CheckPage(game);
    return;
  }
  ShowResults(game, attacker, defender, *outcome);
  if (SinglePage(game)) CheckPage(game);
  // The soldiers are counted, and units manned again with their draws, once
  // the results have been seen; the single page leaves them alone once the
  // last land is taken.
  if (!SinglePage(game) || game.table(defender, Land) > 0)
    ApplySoldierLosses(game, attacker, defender, *outcome);
}

void CloseBattleReport(game::Game& game) {
  console::Console& con = game.con;
  if (game.continuity.BattleCount == 0) {
    console::MoveCursor(con, 4, 17);
    console::PrintText(con, "No Battles.");
    console::MoveCursor(con, 12, 36);
    console::WaitForEnter(con);
  } else if (SinglePage(game)) {
    console::MoveCursor(con, 12, 17);
    console::WaitForEnter(con);
  }
}

}  // namespace military
