// The final standings of a game that was won or lost, for the player to keep
// once the game's own screen is gone: the closing line, then every country
// with its land, population, army units and the year it left the game, the
// last one standing first.
#pragma once

#include <string>
#include <vector>

#include "history/history.hpp"

namespace history {

struct Standing {
  int country = 0;             // its row in the table
  CountryYear last;            // its figures at the end (those it left the game with)
  int leftIn = 0;              // the first year it was out of the game; 0 while it is in
  bool outAtTheStart = false;  // out already when the history began (a restored game)
};

// Every country, ranked: those still in the game, then the others by the
// year they left (the later, the higher), then by land; ties by number.
std::vector<Standing> Standings(const History& history);

// The standings as plain lines of code page 437 text, each ending in '\n'.
std::string FinalStandings(const History& history);

}  // namespace history
