// The observer that keeps the game's history: it notes every closed year
// and the figures a game ends with, offers the history chart on H at the
// end-of-year menu and, when asked for, shows the land chart once the game
// is over; it can also pass every year on as CSV rows.
#pragma once

#include <functional>
#include <string_view>

#include "history/history.hpp"

namespace history {

class HistoryKeeper : public game::YearObserver {
 public:
  // csv, when given, gets the rows of every year as it is noted, after the
  // header row unless the file it writes to has one already.
  explicit HistoryKeeper(std::function<void(std::string_view)> csv = {}, bool csvHasHeader = false);

  // The game begins (new or restored): the history starts again from it.
  void Begin(const game::Game& game, GameSeed seed = {});
  void YearClosed(const game::Game& game, const game::YearEvents& events) override;
  bool EndOfYearKey(game::Game& game, platform::Key key) override;
  void GameEnded(game::Game& game, const game::YearEvents& lastYear) override;

  // With the chart at the end, a game that is won or lost waits on its
  // closing message for a key, then shows the land chart until it is left.
  void ShowChartAtTheEnd(bool show) { chartAtTheEnd_ = show; }
  // True once the game has been won or lost (not ended from the menu).
  bool gameOver() const { return gameOver_; }

  const History& history() const { return history_; }

 private:
  void Pass(const YearFigures& year);

  History history_;
  std::function<void(std::string_view)> csv_;
  bool headerWritten_ = false;
  bool chartAtTheEnd_ = false;
  bool gameOver_ = false;
};

}  // namespace history
