// The two tables at the ends of a year: the army statistics that open it and
// the summary that closes it.
#include "flow/year_tables.hpp"

#include <string>

#include "console/prompts.hpp"

namespace game {

namespace {

using enum game::CountryField;

void PrintArmyRow(game::Game& game, int c) {
  const game::CountryTable& t = game.table;
  const auto& army = game.ArmyThisYear[static_cast<size_t>(c)];
  // Country 1 stands on row 7 and country 9 on row 15; an eliminated country leaves its row empty.
  console::MoveCursor(game.con, 6 + c, 6);
  // Units and efficiency come from the copy made at the opening of the year, the other figures
  // from the live table. Units are printed before efficiency, against their order in the copy, to
  // match the headings.
  console::PrintFormatted(game.con, "## \\        \\ ###,###,### ##,###  ###  ####   ####",
                          {c, NameOf(game, c), t(c, Soldiers), army[1], army[0],
                           t(c, DefensiveStrength), t(c, TechnologyRating)});
}

// The width of the population column comes from CountPicture in the game state, which the paper
// copy uses too.
void PrintSummaryRow(game::Game& game, int c) {
  const console::PictureText picture{"# \\       \\   ##,### ", game.state.CountPicture,
                                     "##,###  D:### A:### O:### ####.# %  ###.# %"};
  console::PrintFormatted(game.con, picture, SummaryFigures(game, c), true);
}

// The year's orders are cleared country by country; negative credit ratings
// are raised to 0 during the first country's pass, after its row is shown.
void ClearOrdersOf(game::Game& game, int c) {
  for (int j = 1; j <= game::CountryCountOf(game); ++j) {
    // Row c holds the orders given by country c.
    game.AttackMatrix[static_cast<size_t>(c)][static_cast<size_t>(j)] = 0;
    if (game.table(j, CreditRating) < 0) game.table(j, CreditRating) = 0;
  }
  // Row 0 holds the World Market's orders; each call clears the one against country c, so one pass
  // over the countries empties this row as well.
  game.AttackMatrix[0][static_cast<size_t>(c)] = 0;
}

}  // namespace

void ShowArmyStatistics(game::Game& game) {
  console::MoveCursor(game.con, 6, 6);
  console::PrintText(game.con, "   Country       Personnel  Units Eff%  Def.  Tech.");
  for (int c = 1; c <= game::CountryCountOf(game); ++c)
    if (game.table(c, Eliminated) != kOutOfTheGame) PrintArmyRow(game, c);
}

std::array<console::PictureValue, 10> SummaryFigures(const Game& game, int c) {
  const CountryTable& t = game.table;
  // The order is fixed by the pictures in PrintSummaryRow and CountryLine, which take the values
  // one after another; a change here needs both changed. Soldiers count as people: 1,000,000
  // inhabitants and 50,000 soldiers show as 1,050,000.
  return {c,
          NameOf(game, c),
          t(c, Land),
          t(c, Population) + t(c, Soldiers),
          t(c, GnpPerCapita),
          t(c, DefenseIndustry),
          t(c, AgricultureIndustry),
          t(c, OtherIndustry),
          t(c, CreditRating),
          t(c, ServicesQuality)};
}

void YearSummary(game::Game& game) {
  console::Console& con = game.con;
  console::TitleBarSplit(
      con, {"  Year", console::NumberToText(static_cast<int>(game.state.Year)), " Summary."});
  console::MoveCursor(con, 4, 1);
  console::PrintText(
      con, "  Country       Land  Population   GNP/c Ind. Conditions (%) Cr Rate   Serv.", true);
  for (int c = 1; c <= game::CountryCountOf(game); ++c) {
    // The row is printed before the clearing, which can change credit ratings. Eliminated
    // countries get no row, but their orders are cleared too.
    if (game.table(c, Eliminated) == kInTheGame) PrintSummaryRow(game, c);
    ClearOrdersOf(game, c);
  }
}

}  // namespace game
