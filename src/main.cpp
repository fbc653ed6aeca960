#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <string_view>

#include "app/options.hpp"
#include "app/run.hpp"
#include "app/session.hpp"
#include "app/tournament.hpp"
#include "client/join.hpp"
#include "history/standings.hpp"
#include "server/serve.hpp"
#include "terminal/printer.hpp"
#include "terminal/screen_reader.hpp"
#include "terminal/terminal.hpp"

namespace {

platform::TerminalOptions TerminalOptionsOf(const app::Options& options) {
  platform::TerminalOptions terminal;
  switch (options.charset) {
    case app::Charset::kAuto:
      terminal.charset = platform::Charset::kAutomatic;
      break;
    case app::Charset::kUtf8:
      terminal.charset = platform::Charset::kUtf8;
      break;
    case app::Charset::kAscii:
      terminal.charset = platform::Charset::kAscii;
      break;
  }
  return terminal;
}

// Spoken or drawn: the option, or the variable a player sets once for every game.
bool ForScreenReader(const app::Options& options) {
  const char* variable = std::getenv("IH_SCREEN_READER");
  return options.screenReader || (variable != nullptr && std::string_view(variable) == "1");
}

// The game on the terminal; the terminal is given back when this returns.
int PlayOnTheTerminal(const app::Options& options, app::Session& session) {
  try {
    std::unique_ptr<platform::Printer> printer = platform::MakePrinter(options.printer);
    std::unique_ptr<platform::Platform> terminal =
        ForScreenReader(options)
            ? platform::MakeScreenReaderPlatform(*printer)
            : platform::MakeTerminalPlatform(*printer, TerminalOptionsOf(options));
    try {
      return app::RunGame(*terminal, options, session);
    } catch (const platform::InputClosed&) {
      return 1;
    }
  } catch (const platform::TerminalSignal& signal) {
    return 128 + signal.signal;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "imperial-helm: %s\n", error.what());
    return 1;
  }
}

// Standard output written in full, or the one line and status 1 that GNU
// tools give when it cannot be (a full disk, a closed pipe).
int Flushed() {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  std::fprintf(stderr, "imperial-helm: write error: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (server::AsksToServe(args)) return server::ServeMain(args);
  if (client::AsksToJoin(args)) return client::JoinMain(args);
  const app::ParsedOptions parsed = app::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "imperial-helm: %s (try --help)\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(app::UsageText().c_str(), stdout);
    return Flushed();
  }
  if (parsed.options.version) {
    std::printf("imperial-helm %s\n", IH_VERSION);
    return Flushed();
  }
  if (parsed.options.tournamentGames) {
    app::TournamentOptions tournament;
    tournament.games = *parsed.options.tournamentGames;
    tournament.countries = parsed.options.countries;
    tournament.strategies = parsed.options.strategies;
    tournament.jobs = parsed.options.jobs.value_or(0);
    tournament.seed = parsed.options.seed.value_or(static_cast<uint32_t>(std::time(nullptr)));
    tournament.csv = parsed.options.csv;
    tournament.levels = parsed.options.opponents;
    tournament.thinkMs = parsed.options.thinkMs.value_or(tournament.thinkMs);
    return app::RunTournament(tournament, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
  }
  if (const auto problem = ForScreenReader(parsed.options) ? platform::ScreenReaderProblem()
                                                           : platform::TerminalProblem()) {
    std::fprintf(stderr, "imperial-helm: %s\n", problem->c_str());
    return 1;
  }
  // The files come before the terminal, so that a refusal is a plain line.
  app::Session session;
  if (const std::string error = app::OpenSession(parsed.options, session); !error.empty()) {
    std::fprintf(stderr, "imperial-helm: %s\n", error.c_str());
    return 2;
  }
  const int status = PlayOnTheTerminal(parsed.options, session);
  // The game's screen is gone with the terminal's game mode: what it ended
  // with stays on the normal screen.
  if (session.endedGame)
    std::fputs(platform::PlainTextForTerminal(history::FinalStandings(*session.endedGame),
                                              TerminalOptionsOf(parsed.options))
                   .c_str(),
               stdout);
  std::fflush(stdout);
  // One line for each thing to tell.
  for (std::size_t start = 0; start < session.message.size();) {
    const std::size_t end = std::min(session.message.find('\n', start), session.message.size());
    std::fprintf(stderr, "imperial-helm: %s\n", session.message.substr(start, end - start).c_str());
    start = end + 1;
  }
  return status;
}
