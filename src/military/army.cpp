#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "console/prompts.hpp"
#include "military/military.hpp"

namespace military {

using enum game::CountryField;

namespace {

constexpr double kUnitPrice = 2000000;

double MaximumDraft(const game::Game& game) {
  return std::floor(game.turn.Population / 80.0);
}

void ShowStanding(game::Game& game) {
  console::Console& con = game.con;
  const game::TurnValues& v = game.turn;
  const double perUnit = SoldiersPerUnit(game, game.state.CurrentCountry);
  console::TitleBarSplit(con, {"     The ", NameOf(game, game.state.CurrentCountry), " ARMY"});
  console::MoveCursor(con, 4, 1);
  console::PrintText(con, "CURRENT STANDING:");
  console::MoveCursor(con, 5, 35);
  console::PrintFormatted(con, " Units Available :  ##,###", {static_cast<double>(v.ArmyUnits)});
  console::MoveCursor(con, 4, 35);
  console::PrintText(con, " Efficiency : ");
  console::PrintNumber(con, v.ArmyEfficiency);
  console::PrintText(con, "%");
  console::MoveCursor(con, 6, 36);
  console::PrintFormatted(con, "Maximum Units:##,###", {std::floor(v.Soldiers / perUnit)}, true);
  console::MoveCursor(con, 5, 1);
  console::PrintFormatted(con, " No. of Soldiers :####,###", {static_cast<double>(v.Soldiers)});
  console::MoveCursor(con, 6, 2);
  console::PrintFormatted(con, "Soldiers per Unit ###", {perUnit}, true);
  console::PrintFormatted(con, "Soldiers Drafted last Year :" + game.state.CountPicture,
                          {CurrentCell(game, SoldiersDrafted)});
  console::MoveCursor(con, 9, 1);
  console::PrintFormatted(
      con, " Technology Rating : ###.#     Defensive Strength : ###.#",
      {CurrentCell(game, TechnologyRating), CurrentCell(game, DefensiveStrength)});
}

void ShowMinimums(game::Game& game, const ArmyMinimums& minimums) {
  console::Console& con = game.con;
  const game::GameState& s = game.state;
  console::MoveCursor(con, 11, 1);
  console::PrintFormatted(con, "Minimum Pay " + s.RecommendedPrefix + ": " + s.MoneyPicture,
                          {minimums.pay}, true);
  console::PrintFormatted(
      con, "Minimum Operations/Maintenance " + s.RecommendedPrefix + " : " + s.MoneyPicture,
      {minimums.operations});
}

// Normalises the treasury and shows it; false when it is empty.
bool RefreshTreasury(game::Game& game) {
  game::NormaliseTreasury(game);
  console::MoveCursor(game.con, 13, 1);
  console::PrintFormatted(game.con, "Current Treasury  :  " + game.state.MoneyPicture,
                          {static_cast<double>(game.turn.Treasury)});
  return game.turn.Treasury != 0;
}

// The prompt line stands on row 14 over the left half of the rule.
void OpenPrompt(game::Game& game) {
  console::MoveCursor(game.con, 15, 1);
  console::DrawHalfRule(game.con);
}

void AskHowMuch(game::Game& game, std::string_view question) {
  OpenPrompt(game);
  console::PrintText(game.con, game.state.HowMuchPrefix + std::string(question));
}

// A spending offered at its recommended minimum, asked until it is at most
// the treasury; nothing is spent from an empty treasury.
double AskMinimumSpending(game::Game& game, std::string_view question, double minimum) {
  console::Console& con = game.con;
  while (RefreshTreasury(game)) {
    console::ArmDoubleCheck(con, game.state.DoubleCheckOption, game.turn.Treasury);
    AskHowMuch(game, question);
    const float amount =
        console::AskMoneyOrDefault(con, console::NumberToText(std::trunc(minimum)));
    if (amount <= game.turn.Treasury) return amount;
  }
  return 0;
}

// An amount without default, asked until it is at most the treasury, which
// the caller has just shown; it is taken from the treasury.
double SpendFromTreasury(game::Game& game, std::string_view question) {
  console::Console& con = game.con;
  for (;;) {
    AskHowMuch(game, question);
    const double amount = console::AskMoney(con);
    if (amount <= game.turn.Treasury) {
      game.turn.Treasury = game.turn.Treasury - amount;
      return amount;
    }
    RefreshTreasury(game);
  }
}

// With the treasury emptied by research there is no defence money, and the
// research money is spent without effect.
void FundResearchAndDefense(game::Game& game) {
  if (!RefreshTreasury(game)) return;
  const double research = SpendFromTreasury(game, "to Spend on Research/Development ? ");
  if (!RefreshTreasury(game)) return;
  const double defense = SpendFromTreasury(game, "to Spend on Defense ? ");
  ApplyResearchAndDefense(game, research, defense);
}

void ClearUnitPriceRow(game::Game& game) {
  console::ClearToLineEndAt(game.con, 16, 1);
}

void FundEquipment(game::Game& game) {
  if (!RefreshTreasury(game)) return;
  ClearUnitPriceRow(game);
  console::PrintText(game.con, "Units cost $2,000,000 each");
  CurrentCell(game, EquipmentFund) += SpendFromTreasury(game, "to Spend on New Equipment ? ");
  ClearUnitPriceRow(game);
}

// The typed number is single precision; it is held against the maximum in that
// precision so the offered maximum is always taken, and never drafts more.
double AskDraft(game::Game& game) {
  console::Console& con = game.con;
  const double maximum = MaximumDraft(game);
  for (;;) {
    RefreshTreasury(game);
    OpenPrompt(game);
    console::PrintFormatted(con,
                            std::string(1, static_cast<char>(console::kCursorUp)) +
                                "How Many Soldiers (Max =###,###) to Draft ? ",
                            {maximum});
    const float drafted = console::AskCountOrDefault(con, console::NumberToText(maximum));
    if (drafted <= static_cast<float>(maximum))
      return std::min(static_cast<double>(drafted), maximum);
  }
}

}  // namespace

double SoldiersPerUnit(const game::Game& game, int country) {
  return 200 - game.table(country, TechnologyRating);
}

ArmyMinimums ComputeArmyMinimums(const game::TurnValues& turn) {
  return {.pay = static_cast<double>(turn.Soldiers) * 1500,
          .operations = static_cast<double>(turn.ArmyUnits) * 500000};
}

void ApplyArmySpending(game::TurnValues& v, double amount, double minimum) {
  v.Treasury = v.Treasury - amount;
  v.ArmyEfficiency = (v.ArmyEfficiency + (1000 + amount) / (1000 + minimum) * 80) / 2;
  if (v.ArmyEfficiency > 100) {
    v.ArmyEfficiency = std::sqrt(v.ArmyEfficiency / 100.0) * 100;
    if (v.ArmyEfficiency > 120) v.ArmyEfficiency = std::sqrt(v.ArmyEfficiency / 100.0) * 100 + 10;
  }
}

void ApplyResearchAndDefense(game::Game& game, double research, double defense) {
  double& technology = CurrentCell(game, TechnologyRating);
  const double t = technology;
  technology = (t / 100 * 70000000 * t + research) / (t / 100 * 70000000);
  technology = std::min(technology, 190.0);
  double& strength = CurrentCell(game, DefensiveStrength);
  const double d = strength;
  strength = (d / 100 * 50000000 * d + defense) / (d / 100 * 50000000);
}

// Whole units are bought from the equipment fund as far as the soldiers can
// man them; an army too large for its soldiers disbands units into the fund.
void DraftAndEquip(game::Game& game, double drafted) {
  game::TurnValues& v = game.turn;
  CurrentCell(game, SoldiersDrafted) = drafted;
  v.Soldiers = v.Soldiers + drafted;
  const double affordable = std::floor(CurrentCell(game, EquipmentFund) / kUnitPrice);
  const double room =
      std::floor(v.Soldiers / SoldiersPerUnit(game, game.state.CurrentCountry) - v.ArmyUnits);
  const double bought = std::min(affordable, room);
  // New units come at efficiency 80; the + 1 wears the army down a little every year.
  v.ArmyEfficiency =
      std::floor((bought * 80 + static_cast<double>(v.ArmyUnits) * v.ArmyEfficiency) /
                 (bought + v.ArmyUnits + 1));
  v.ArmyUnits = std::floor(v.ArmyUnits + bought + 0.5);
  // Above 2^53 the units bought can cost a rounding error more than the fund
  // held. The fund is then left at 0: below it, a computer country's research
  // would spend the deficit and lower its technology, and a human country's
  // army would disband units to pay for it the next year.
  CurrentCell(game, EquipmentFund) =
      std::max(CurrentCell(game, EquipmentFund) - bought * kUnitPrice, 0.0);
}

void ArmyPhase(game::Game& game) {
  game.turn.ArmyEfficiency = std::floor(game.turn.ArmyEfficiency);
  ShowStanding(game);
  const ArmyMinimums minimums = ComputeArmyMinimums(game.turn);
  ShowMinimums(game, minimums);
  const double pay = AskMinimumSpending(game, "to Spend on Soldier's Pay ? ", minimums.pay);
  ApplyArmySpending(game.turn, pay, minimums.pay);
  const double operations =
      AskMinimumSpending(game, "to Spend on Oper./Maint. ? ", minimums.operations);
  ApplyArmySpending(game.turn, operations, minimums.operations);
  FundResearchAndDefense(game);
  FundEquipment(game);
  DraftAndEquip(game, AskDraft(game));
}

}  // namespace military
