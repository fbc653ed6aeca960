// The command line: the options, their checking and the --help text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/opponents.hpp"

namespace app {

// How the screen's box and block characters reach the terminal.
enum class Charset {
  kAuto,   // UTF-8 unless the locale names another character set
  kUtf8,   // always UTF-8
  kAscii,  // close ASCII stand-ins
};

struct Options {
  std::optional<uint32_t> seed;
  std::optional<std::string> printer;  // --printer DEST
  std::optional<std::string> save;     // --save FILE, in place of IHGAME.DAT
  Charset charset = Charset::kAuto;
  std::optional<std::string> record;   // --record FILE
  std::optional<std::string> replay;   // --replay FILE
  std::optional<double> speed;         // --speed X, with --replay
  std::optional<std::string> history;  // --history FILE.csv
  bool endChart = false;               // --end-chart: the land chart once a game is won or lost
  // --opponents LEVEL or LEVEL,LEVEL,...: empty for the classic computers.
  std::vector<game::OpponentLevel> opponents;
  std::optional<int> thinkMs;  // --think MS, the planner's budget per turn
  // --tournament GAMES and the options that only it takes.
  std::optional<long long> tournamentGames;
  std::optional<int> countries;    // --countries N
  std::vector<int> strategies;     // --strategies LIST, 1 to 3 each
  std::optional<int> jobs;         // --jobs J
  std::optional<std::string> csv;  // --csv FILE
  bool screenReader = false;       // --screen-reader
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // one line naming what was refused; empty when the options are good
};

// Reads the arguments after the program name, in the usual form: --name=VALUE
// or --name VALUE, -h and -V, "--" ending the options. Every value is checked
// here, so that nothing else has to refuse one later.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace app
