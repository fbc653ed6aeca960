#include "support/scripted_games.hpp"

#include <cstdlib>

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
  if (platform::FrameRow(frame, 15).rfind("Press <Enter> to Continue,  OR", 0) != 0) return 0;
  const std::string title = platform::FrameRow(frame, 2);
  const size_t year = title.find("Year");
  if (year == std::string::npos || title.find("Summary.") == std::string::npos) return 0;
  return std::atoi(title.c_str() + year + 4);
}

}  // namespace

ScriptedGame::ScriptedGame(const GameSetup& setup, long long keyLimit) : seed_(setup.seed) {
  if (setup.restore) {
    ScriptRestoredGame(platform);
  } else {
    ScriptNewGame(platform, setup.humans, setup.computers);
  }
  platform.autoResponder = [this,
                            keyLimit](const platform::Frame& f) -> std::optional<platform::Key> {
    if (player.keys >= keyLimit) return std::nullopt;
    const auto planned = atMenu.find(MenuYear(f));
    if (planned != atMenu.end()) {
      for (char c : planned->second) {
        if (c == '\x03') {
          platform.Interrupt();
        } else {
          platform.Type(std::string(1, c));
        }
      }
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
    for (; run.years < maxYears; ++run.years) game::PlayYear(game);
  } catch (const game::ProgramEnd&) {
    run.ended = true;
  } catch (const platform::InputClosed&) {
    run.inputClosed = true;
  }
  return run;
}

}  // namespace testing_support
