// The program around the game: options, and the loop that starts a game
// again after a restart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace app {

struct Options {
  std::optional<uint32_t> seed;
  std::optional<std::string> printer;  // --printer DEST
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the options are good
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

// Plays until the program ends; returns its exit status. Throws
// platform::InputClosed when input ends.
int RunGame(platform::Platform& backend, const Options& options);

}  // namespace app
