// The web edition's program: the page passes the options of its address as
// the command line (?seed=7 is --seed 7), the game runs on the browser
// backend, and the page is told when it has ended.
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/run.hpp"
#include "app/session.hpp"
#include "platform/web.hpp"

namespace {

// The options that only mean something on a terminal or a Linux machine:
// printers, file names (recordings and histories among them), tournaments,
// the terminal's character set.
bool OnlyForTheTerminal(const app::Options& options) {
  return options.printer || options.save || options.record || options.replay || options.speed ||
         options.history || options.tournamentGames || options.charset != app::Charset::kAuto ||
         options.help || options.version;
}

}  // namespace

int main(int argc, char** argv) {
  const app::ParsedOptions parsed =
      app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    platform::ShowPageNotice("Cannot start: " + parsed.error + ".");
    return 2;
  }
  if (OnlyForTheTerminal(parsed.options)) {
    platform::ShowPageNotice("Cannot start: the web edition takes only ?seed=N in its address.");
    return 2;
  }
  const auto web = platform::MakeWebPlatform();
  app::Session session;  // no recording, replay or history in the web edition
  const int status = app::RunGame(*web, parsed.options, session);
  platform::ShowPageNotice("The game has ended.");
  return status;
}
