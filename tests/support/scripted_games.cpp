/*
 * Plays whole games by script: the constructor queues the start-up answers and installs a
 * responder that supplies later keys, from atMenu when the year's menu is showing and otherwise
 * from the auto player. Play then drives this object's own game year by year, while PlayProgram
 * runs the program's loop on the same platform. Both turn closed input into a flag in their
 * result.
 */
#include "support/scripted_games.hpp"

#include <string_view>

namespace testing_support {

std::string Describe(const GameSetup& setup) {
  if (setup.restore) return "the saved game, seed " + std::to_string(setup.seed);
  return std::to_string(setup.humans) + " human, " + std::to_string(setup.computers) +
         " computer, seed " + std::to_string(setup.seed);
}

void PrintTo(const GameSetup& setup, std::ostream* os) {
  *os << Describe(setup);
}

namespace {

// The year whose end-of-year menu is on the screen, or 0.
int MenuYear(const platform::Frame& frame) {
  if (!TextAt(frame, 15, 1, "Press <Enter> to Continue,  OR")) return 0;
  const int year = FindOnRow(frame, 2, "Year");
  if (year == 0 || FindOnRow(frame, 2, "Summary.") == 0) return 0;
  // The number after "Year", as atoi reads it: blanks, then digits.
  int column = year + 4;
  while (column <= platform::kColumns && frame.at(2, column).ch == ' ') ++column;
  // "Year 12" gives 1, then 1 * 10 + 2 = 12; without digits the result stays 0, the same as for no
  // menu.
  int value = 0;
  for (; column <= platform::kColumns; ++column) {
    const uint8_t ch = frame.at(2, column).ch;
    if (ch < '0' || ch > '9') break;
    value = value * 10 + (ch - '0');
  }
  return value;
}

}  // namespace

ScriptedGame::ScriptedGame(const GameSetup& setup, long long keyLimit) : seed_(setup.seed) {
  if (setup.restore) {
    ScriptRestoredGame(platform);
  } else {
    ScriptNewGame(platform, setup.humans, setup.computers);
  }
  // The responder holds this object's address, so the object must stay in place while its platform
  // is in use.
  platform.autoResponder = [this,
                            keyLimit](const platform::Frame& f) -> std::optional<platform::Key> {
    if (player.keys >= keyLimit) return std::nullopt;
    // MenuYear gives 0 away from the menu, so plans belong under years from 1 up.
    const auto planned = atMenu.empty() ? atMenu.end() : atMenu.find(MenuYear(f));
    if (planned != atMenu.end()) {
      for (char c : planned->second) {
        if (c == '\x03') {
          platform.Interrupt();
        } else {
          platform.Type(std::string(1, c));
        }
      }
      // Erased only after the loop, which reads the entry's string; once gone, the same menu falls
      // to the auto player.
      atMenu.erase(planned);
      // The keys are in the script now: nothing more to add.
      return std::nullopt;
    }
    return player(f);
  };
  game.random.Seed(setup.seed);
  game.con.interruptHandler = game::RebootTrapMessage;
}

ProgramRun ScriptedGame::PlayProgram(app::Options options, app::Session& session) {
  // A seed or replay given by the caller wins over the setup's seed.
  if (!options.seed && !options.replay) options.seed = seed_;
  ProgramRun run;
  try {
    run.status = app::RunGame(platform, options, session);
  } catch (const platform::InputClosed&) {
    run.inputClosed = true;
  }
  return run;
}

GameRun ScriptedGame::Play(int maxYears) {
  GameRun run;
  try {
    game::RunStartup(game);
    // The count rises only after PlayYear returns, so a year cut short by ProgramEnd is not
    // included.
    for (; run.years < maxYears; ++run.years) game::PlayYear(game);
  } catch (const game::ProgramEnd&) {
    run.ended = true;
  } catch (const platform::InputClosed&) {
    run.inputClosed = true;
  }
  return run;
}

}  // namespace testing_support
