// Whole games on the scripted platform, played from the title screen by the
// auto player: the one loop that the golden catalog, the whole-game tests and
// the benchmark all use. What a caller wants to see of each year it reads
// through a year observer.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "app/run.hpp"
#include "app/session.hpp"
#include "flow/cycle.hpp"
#include "platform/scripted.hpp"
#include "support/auto_player.hpp"

namespace testing_support {

struct GameSetup {
  int humans = 0;
  int computers = 2;
  uint32_t seed = 1;
  bool restore = false;  // recall the saved game instead of answering the new-game dialogue
};

// "2 human, 1 computer, seed 11", for the messages of the tests.
std::string Describe(const GameSetup& setup);
void PrintTo(const GameSetup& setup, std::ostream* os);

struct GameRun {
  int years = 0;             // years closed
  bool ended = false;        // a winner, or no country left
  bool inputClosed = false;  // the auto player gave up at a prompt
};

struct ProgramRun {
  int status = -1;           // the program's exit status
  bool inputClosed = false;  // the auto player gave up at a prompt
};

class ScriptedGame {
 public:
  // keyLimit: the auto player stops after that many keys (a game stuck at a
  // prompt then ends with inputClosed).
  explicit ScriptedGame(const GameSetup& setup, long long keyLimit = 400000);
  // Plays until the game ends or maxYears years have closed.
  GameRun Play(int maxYears);
  // Plays through the program's own loop, as the command line would start
  // it (with the setup's seed unless the options give one or replay).
  ProgramRun PlayProgram(app::Options options, app::Session& session);

  // Keys typed at the end-of-year menu of a year, once, before the auto
  // player goes on; "\x03" stands for Ctrl+C.
  std::map<int, std::string> atMenu;

  platform::ScriptedPlatform platform;
  AutoPlayer player;
  game::Game game{platform};

 private:
  uint32_t seed_;
};

}  // namespace testing_support
