// The web edition's program: the page passes the options of its address as
// the command line (?seed=7 is --seed 7), and a recording chosen with the
// bar's Replay file as --replay (with the address's ?speed); the game runs on
// the browser backend, and the page is told when it has ended and why.
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/run.hpp"
#include "app/session.hpp"
#include "platform/web.hpp"

namespace {

// The options that only mean something on a terminal or a Linux machine:
// printers, file names (recordings to write and histories among them),
// tournaments, the terminal's character set. The page itself names the
// recording to replay.
bool OnlyForTheTerminal(const app::Options& options) {
  return options.printer || options.save || options.record || options.history ||
         options.tournamentGames || options.charset != app::Charset::kAuto || options.help ||
         options.version;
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
    platform::ShowPageNotice(
        "Cannot start: the web edition takes only ?seed=N, ?opponents=LEVELS, ?think=MS and "
        "?speed=X in its address.");
    return 2;
  }
  // A recording is read whole before the game starts: a damaged one is refused
  // with the reader's own message. Nothing is recorded and no history is written.
  app::Session session;
  if (const std::string error = app::OpenSession(parsed.options, session); !error.empty()) {
    platform::ShowPageNotice("Cannot start: " + error + ".");
    return 2;
  }
  const auto web = platform::MakeWebPlatform();
  const int status = app::RunGame(*web, parsed.options, session);
  // Why a replay stopped, when it did.
  platform::ShowPageNotice(session.message.empty()
                               ? "The game has ended."
                               : "The game has ended: " + session.message + ".");
  return status;
}
