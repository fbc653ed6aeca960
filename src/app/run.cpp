#include "app/run.hpp"

#include "flow/cycle.hpp"
#include "model/state.hpp"

namespace app {

int RunGame(platform::Platform& backend, const Options& options) {
  for (;;) {
    // A restart discards the whole game and begins again with the title screen.
    game::Game game(backend);
    game.random.Seed(options.seed ? *options.seed : backend.SecondsSinceMidnight());
    game.savedGameFile = options.save.value_or("");
    game.con.interruptHandler = game::RebootTrapMessage;
    try {
      game::RunStartup(game);
      game::RunYearCycle(game);
      return 0;
    } catch (const game::ProgramEnd& end) {
      console::Present(game.con);
      return end.status;
    } catch (const game::ProgramRestart&) {
      continue;
    }
  }
}

}  // namespace app
