#include "support/scripted_games.hpp"

namespace testing_support {

ScriptedGame::ScriptedGame(const GameSetup& setup, long long keyLimit) {
  ScriptNewGame(platform, setup.humans, setup.computers);
  platform.autoResponder = [this,
                            keyLimit](const platform::Frame& f) -> std::optional<platform::Key> {
    if (player.keys >= keyLimit) return std::nullopt;
    return player(f);
  };
  game.random.Seed(setup.seed);
  game.con.interruptHandler = game::RebootTrapMessage;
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
