// The seam that features beyond the game itself attach to (history, replay
// checks, tournaments, the test catalogs, online games): the year cycle tells
// every observer when a year has closed, when a country's turn opens and
// closes, and when the game is over. Observers only
// read; they never change what the game draws at random, shows or saves.
#pragma once

#include <array>

#include "platform/platform.hpp"

namespace game {

struct Game;

inline constexpr int kObservedRows = 10;  // the World Market and nine countries

// What a year brought besides the table itself.
struct YearEvents {
  int battles = 0;  // battles fought at the end of the year
  // Countries that left the game during this year (at their turn or at its end).
  std::array<bool, kObservedRows> leftTheGame{};
  // Of those, the ones that surrendered rather than being destroyed.
  std::array<bool, kObservedRows> surrendered{};
};

class YearObserver {
 public:
  virtual ~YearObserver() = default;
  // The year summary has been shown; the table holds the closed year.
  virtual void YearClosed(const Game& game, const YearEvents& events) = 0;
  // The game is over (one country left, or none) and its final screen has
  // been seen; the events are those of the year it ended in. The program
  // ends when this returns.
  virtual void GameEnded(Game& /*game*/, const YearEvents& /*lastYear*/) {}
  // A key that the end-of-year menu ignores has been pressed there. True
  // when the observer acted on it (and left the screen as it found it); the
  // menu then shows its line again.
  virtual bool EndOfYearKey(Game& /*game*/, platform::Key /*key*/) { return false; }
  // The set-up is done (a new game's dialogue or a restored game): the
  // table names the countries and who plays them.
  virtual void GameBegun(const Game& /*game*/) {}
  // A country's turn has opened (its annual report comes next) or closed;
  // the game state names the country. Between the two, every screen is that
  // country's own.
  virtual void TurnOpened(const Game& /*game*/) {}
  virtual void TurnClosed(const Game& /*game*/) {}
};

}  // namespace game
