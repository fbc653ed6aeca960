#include "history/keeper.hpp"

#include "history/chart.hpp"

namespace history {

HistoryKeeper::HistoryKeeper(std::function<void(std::string_view)> csv, bool csvHasHeader)
    : csv_(std::move(csv)), headerWritten_(csvHasHeader) {}

void HistoryKeeper::Pass(const YearFigures& year) {
  if (!csv_) return;
  if (!headerWritten_) csv_(CsvHeader());
  headerWritten_ = true;
  csv_(CsvRows(history_, year));
}

void HistoryKeeper::Begin(const game::Game& game, GameSeed seed) {
  gameOver_ = false;
  history_.Begin(game, seed);
  Pass(history_.years().back());
}

void HistoryKeeper::YearClosed(const game::Game& game, const game::YearEvents&) {
  history_.Add(game);
  Pass(history_.years().back());
}

bool HistoryKeeper::EndOfYearKey(game::Game& game, platform::Key key) {
  if ((key.code & ~0x20) != 'H') return false;
  ShowChart(game.con, history_, Figure::kLand);
  return true;
}

void HistoryKeeper::GameEnded(game::Game& game, const game::YearEvents&) {
  // A game won or lost in its elimination pass, or in the middle of a year,
  // ends before that year closes: its last figures are the end's.
  if (history_.years().empty() || history_.years().back().year != game.state.Year) {
    history_.Add(game);
    Pass(history_.years().back());
  }
  gameOver_ = true;
  if (!chartAtTheEnd_) return;
  try {
    // The closing message first, until the players have read it.
    console::WaitKey(game.con);
    ShowChart(game.con, history_, Figure::kLand);
  } catch (const platform::InputClosed&) {
    // Nobody is left to look at it: the game is over all the same.
  }
}

}  // namespace history
