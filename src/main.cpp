#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>

#include "app/options.hpp"
#include "app/run.hpp"
#include "app/session.hpp"
#include "app/tournament.hpp"
#include "platform/printer.hpp"
#include "platform/terminal.hpp"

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

// The game on the terminal; the terminal is given back when this returns.
int PlayOnTheTerminal(const app::Options& options, app::Session& session) {
  try {
    std::unique_ptr<platform::Printer> printer = platform::MakePrinter(options.printer);
    std::unique_ptr<platform::Platform> terminal =
        platform::MakeTerminalPlatform(*printer, TerminalOptionsOf(options));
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

}  // namespace

int main(int argc, char** argv) {
  const app::ParsedOptions parsed =
      app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "imperial-helm: %s (try --help)\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(app::UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("imperial-helm %s\n", IH_VERSION);
    return 0;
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
  if (const auto problem = platform::TerminalProblem()) {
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
  if (!session.message.empty())
    std::fprintf(stderr, "imperial-helm: %s\n", session.message.c_str());
  return status;
}
