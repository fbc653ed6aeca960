// Whole games on the scripted platform, played from the title screen by the
// auto player: the one loop that the golden catalog, the whole-game tests and
// the benchmark all use. What a caller wants to see of each year it reads
// through a year observer.
#pragma once

#include <cstdint>
#include <string>

#include "flow/cycle.hpp"
#include "platform/scripted.hpp"
#include "support/auto_player.hpp"

namespace testing_support {

struct GameSetup {
  int humans = 0;
  int computers = 2;
  uint32_t seed = 1;
};

struct GameRun {
  int years = 0;             // years closed
  bool ended = false;        // a winner, or no country left
  bool inputClosed = false;  // the auto player gave up at a prompt
};

class ScriptedGame {
 public:
  // keyLimit: the auto player stops after that many keys (a game stuck at a
  // prompt then ends with inputClosed).
  explicit ScriptedGame(const GameSetup& setup, long long keyLimit = 400000);
  // Plays until the game ends or maxYears years have closed.
  GameRun Play(int maxYears);

  platform::ScriptedPlatform platform;
  AutoPlayer player;
  game::Game game{platform};
};

}  // namespace testing_support
