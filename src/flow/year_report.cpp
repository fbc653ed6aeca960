// The printed year report: a paper copy of the year summary.
#include <string>
#include <vector>

#include "console/prompts.hpp"
#include "flow/year_tables.hpp"

namespace game {

using enum game::CountryField;

namespace {

using console::kBlinkingRed;

void ShowPrinterNotReady(console::Console& con) {
  console::ClearToLineEndAt(con, 15, 1);
  console::PrintHighlighted(con, "   >PRINTER NOT READY<", kBlinkingRed);
  console::ShortPause(con, 3);
  console::ClearToLineEndAt(con, 15, 1);
}

void ShowPrinting(console::Console& con) {
  console::ClearToLineEndAt(con, 15, 17);
  console::SetNormalColors(con);
  console::PrintText(con, " Press <");
  console::PrintHighlighted(con, "A", kBlinkingRed);
  console::PrintText(con, "> to Abort.");
  console::Present(con);
}

std::vector<std::string> HeaderLines(const game::Game& game) {
  return {"--- END OF YEAR " + console::PlainNumber(int{game.state.Year}), " ",
          "  Country     Land   Population  GNP/c  Ind. Conditions  (%)  Cr Rate   Serv.",
          std::string(79, '-')};
}

// As the summary row, with one blank before the land and a blank after each
// of "D:", "A:" and "O:".
std::string CountryLine(const game::Game& game, int c) {
  const std::string picture = "# \\       \\ ##,### " + game.state.CountPicture +
                              "##,###  D: ### A: ### O: ### ####.# %  ###.# %";
  return console::FormatPicture(picture, SummaryFigures(game, c));
}

bool AbortPressed(console::Console& con) {
  const auto key = console::ReadKey(con);
  return key && (key->code == 'A' || key->code == 'a');
}

}  // namespace

void PrintYearReport(game::Game& game) {
  console::Console& con = game.con;
  if (!console::PrinterReady(con)) {
    ShowPrinterNotReady(con);
    return;
  }
  ShowPrinting(con);
  platform::Printer& printer = con.platform->printer();
  for (const std::string& line : HeaderLines(game)) printer.WriteLine(line);
  for (int c = 1; c <= game::CountryCountOf(game); ++c) {
    if (game.table(c, Eliminated) == kInTheGame) printer.WriteLine(CountryLine(game, c));
    // The line of the country being handled is sent before the key is looked at.
    if (AbortPressed(con)) break;
  }
  printer.Finish();
}

}  // namespace game
