// A game on the scripted backend, set up as a new game of the given size,
// for tests of rules and screens.
#pragma once

#include <string>

#include "model/state.hpp"
#include "platform/scripted.hpp"

namespace testing_support {

struct TestGame {
  // humans + computers countries named "Alpha", "Bravo", ...; filled as a new
  // game with a fixed seed; the first country is the current one.
  TestGame(int humans, int computers, uint32_t seed = 1);

  platform::ScriptedPlatform platform;
  game::Game game{platform};

  // Queue the results of the next RandomUpTo calls.
  void Draws(std::initializer_list<int> results);
  // The screen row (1 to 25) as text, with code page 437 bytes as they are.
  std::string Row(int row) { return game.con.screen.RowText(row); }
  // The row with its trailing blanks removed.
  std::string Trimmed(int row);
  const platform::Cell& CellAt(int row, int column) { return game.con.screen.CellAt(row, column); }
  double& Cell(int row, game::CountryField field) { return game.table(row, field); }
  // Makes the given country the current one and loads its turn values.
  void StartTurn(int country);
};

}  // namespace testing_support
