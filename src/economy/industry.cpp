/*
 * Runs the screen on which a player pays subsidies to the current country's three industries, and
 * ages their conditions when the screen is left. IndustryConditions draws the figures once, then
 * loops between choosing an industry and paying it. Each payment goes at once through
 * ApplyIndustrySubsidy into the treasury, the national assets and the condition. The conditions
 * are read and written in place through Condition, with industries numbered from 1.
 */
#include <array>
#include <cmath>
#include <string>

#include "console/prompts.hpp"
#include "economy/economy.hpp"

namespace economy {

using enum game::CountryField;

namespace {

using console::kBlinkingYellow;
constexpr int kIndustryCount = 3;
constexpr int kTaxCount = 4;

// Industry k (1 Defense, 2 Agriculture, 3 Other).
double& Condition(game::Game& game, int k) {
  return CurrentCell(game, game::IndustryField(k - 1));
}

// Where industry k's entry starts on rows 7 and 8.
int EntryColumn(int k) {
  // The step of 22 is the width of one entry in the picture of ShowConditions, so the two must
  // change together. Industry 2 gives 22.
  return 22 * (k - 1);
}

// What one visit to the screen keeps: the money given to each industry and
// the word that joins the prompt once an industry has been chosen.
struct SubsidyVisit {
  // One slot more than there are industries, so that the array can be indexed by the number from
  // 1; slot 0 stays unused.
  std::array<double, kIndustryCount + 1> given{};
  std::string word;
};

void ShowConditions(game::Game& game) {
  console::Console& con = game.con;
  console::TitleBarSplit(
      con, {"     Industry Conditions   (", NameOf(game, game.state.CurrentCountry), ")"});
  console::MoveCursor(con, 5, 43);
  console::PrintFormatted(con, "GNP/c : $##,###", {static_cast<double>(game.turn.GnpPerCapita)});
  console::MoveCursor(con, 9, 1);
  console::PrintText(con, "Conditions of Industries (Relative to Start of Year 1) :", true);
  console::MoveCursor(con, 7, 1);
  const std::string picture =
      std::string(" # \\        \\ :####% ") + static_cast<char>(console::kFullBlock);
  for (int k = 1; k <= kIndustryCount; ++k)
    console::PrintFormatted(
        con, picture, {k, game::IndustryNames[static_cast<size_t>(k - 1)], Condition(game, k)});
}

// These are EntryColumn(k) + 3 and + 17 for each industry, the two places where MarkIndustry puts
// its signs.
void BlankMarkers(console::Console& con) {
  for (int column : {3, 17, 25, 39, 47, 61}) {
    console::MoveCursor(con, 7, column);
    console::PrintText(con, " ");
  }
}

int16_t AskIndustry(game::Game& game, const SubsidyVisit& visit) {
  console::Console& con = game.con;
  console::MoveCursor(con, 5, 2);
  console::PrintFormatted(con, "Treasury  : " + game.state.MoneyPicture,
                          {static_cast<double>(game.turn.Treasury)});
  BlankMarkers(con);
  console::MoveCursor(con, 12, 1);
  console::PrintText(con, "If you would like to Subsidize an");
  console::PrintText(con, visit.word);
  console::PrintText(con, " Industry then");
  console::ClearToLineEnd(con);
  // Too long for the rest of row 12: it starts row 13.
  console::PrintText(con, "Type the Number of that Industry,  otherwise just <");
  console::PrintHighlighted(con, "Enter", kBlinkingYellow);
  console::PrintText(con, ">  :  ");
  return console::AskDigitOrZero(con);
}

void MarkIndustry(console::Console& con, int k) {
  console::MoveCursor(con, 7, EntryColumn(k) + 3);
  console::PrintText(con, ">" + std::string(13, static_cast<char>(console::kCursorRight)) + "<");
}

// Any amount up to the whole treasury.
double AskSubsidy(game::Game& game, SubsidyVisit& visit) {
  console::Console& con = game.con;
  for (;;) {
    game::NormaliseTreasury(game);
    // The prompt in AskIndustry ends in "an", so this word turns it into "another Industry" from
    // the first choice on.
    visit.word = "other";
    console::ClearToLineEndAt(con, 12, 1);
    console::MoveCursor(con, 13, 1);
    console::PrintText(con, game.state.HowMuchPrefix + "would you like to Subsidize it  :  ");
    console::ArmDoubleCheck(con, game.state.DoubleCheckOption, game.turn.Treasury);
    const double amount = console::AskMoney(con);
    if (amount <= game.turn.Treasury) return amount;
  }
}

void Subsidize(game::Game& game, SubsidyVisit& visit, int k) {
  MarkIndustry(game.con, k);
  const double amount = AskSubsidy(game, visit);
  // Repeated gifts to one industry add up here for display, while only the new amount is applied
  // to the game.
  double& given = visit.given[static_cast<size_t>(k)];
  given += amount;
  console::MoveCursor(game.con, 8, EntryColumn(k) + 2);
  console::PrintFormatted(game.con, game.state.MoneyPicture, {given});
  ApplyIndustrySubsidy(game, k, amount);
}

// Conditions above 120 grow ever more slowly.
double Compressed(double c) {
  if (c > 120) {
    // For example, 144 becomes 120 + 11 = 131, and 400 becomes 211, which passes 150 and is
    // reduced again to about 160.
    c = std::sqrt(c / 100) * 100 + 11;
    if (c > 150) c = std::sqrt(c / 100) * 100 + 15;
  }
  return c;
}

}  // namespace

void ApplyIndustrySubsidy(game::Game& game, int industry, double amount) {
  game::TurnValues& v = game.turn;
  v.Treasury = v.Treasury - amount;
  CurrentCell(game, NationalAssets) += amount / 10;
  double& condition = Condition(game, industry);
  if (industry == 1) {
    // The larger the army, the less a dollar does. With 10 units and 10,000 soldiers the divisor
    // is 3,000,000, so 10,000,000 adds about 16.7 points. The constant 1,000,000 keeps the divisor
    // above zero for a country with no army.
    condition += amount / (v.ArmyUnits * 100000.0 + 100.0 * v.Soldiers + 1000000) * 5;
  } else {
    // A fifth of a point for each dollar per head: 10,000,000 among 1,000,000 people adds 2
    // points.
    condition += amount / v.Population * 0.2f;
  }
}

// Every tax rate draws, high or not; a rate above 40 plus the draw pulls
// all three conditions towards 10,000 / d.
void AdjustIndustryConditions(game::Game& game) {
  for (int k = 1; k <= kIndustryCount; ++k) Condition(game, k) = Compressed(Condition(game, k));
  for (int t = 0; t < kTaxCount; ++t) {
    const double r = game::RandomUpTo(game, 8);
    const double excess = std::nearbyint(CurrentCell(game, game::TaxField(t)) - (40 + r));
    if (excess <= 0) continue;
    // A rate of 60 with a draw of 4 gives an excess of 16 and d = 132, which takes a condition of
    // 100 to about 87. Several high taxes act one after the other, each on the result of the last.
    const double d = 2 * excess + 100;
    for (int k = 1; k <= kIndustryCount; ++k)
      Condition(game, k) = std::sqrt(Condition(game, k) / d) * 100;
  }
}

void IndustryConditions(game::Game& game) {
  SubsidyVisit visit;
  ShowConditions(game);
  for (;;) {
    const int16_t choice = AskIndustry(game, visit);
    if (choice == 0) break;
    if (choice <= kIndustryCount) Subsidize(game, visit, choice);
  }
  // Runs once, after the last gift, so the subsidies are compressed too and the result is not
  // shown on this screen.
  AdjustIndustryConditions(game);
}

}  // namespace economy
