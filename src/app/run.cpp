#include "app/run.hpp"

#include <charconv>

#include "flow/cycle.hpp"
#include "model/state.hpp"

namespace app {

std::string UsageText() {
  return "Usage: imperial-helm [--seed N] [--printer DEST] [--help] [--version]\n"
         "  --seed N         start the random generator from N (a whole number from 0 to "
         "4294967295)\n"
         "                   instead of the time of day, for a game that can be replayed\n"
         "  --printer DEST   where the printed year report goes: a parallel-port device\n"
         "                   such as /dev/lp0, 'lp' or 'lp:QUEUE' for the print spooler,\n"
         "                   or any other path for a text file the report is added to\n"
         "  --help           show this text\n"
         "  --version        show the version\n";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        parsed.error = "option " + arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      parsed.options.help = true;
    } else if (arg == "--version") {
      parsed.options.version = true;
    } else if (arg == "--seed") {
      std::string text;
      if (!value(text)) return parsed;
      uint32_t seed = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
      if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        parsed.error = "bad value for --seed: '" + text + "' (a whole number from 0 to 4294967295)";
        return parsed;
      }
      parsed.options.seed = seed;
    } else if (arg == "--printer") {
      std::string text;
      if (!value(text)) return parsed;
      if (text.empty()) {
        parsed.error = "bad value for --printer: it must not be empty";
        return parsed;
      }
      parsed.options.printer = text;
    } else {
      parsed.error = "unknown option: '" + arg + "'";
      return parsed;
    }
  }
  return parsed;
}

int RunGame(platform::Platform& backend, const Options& options) {
  for (;;) {
    // A restart discards the whole game and begins again with the title screen.
    game::Game game(backend);
    game.random.Seed(options.seed ? *options.seed : backend.SecondsSinceMidnight());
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
