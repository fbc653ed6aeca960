// The host's screen of a game's links: the client's own, drawn over the
// game's after the set-up and again on F2, never a screen of the game.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace client {

// lines: as --links writes them ("host URL", "seat N NAME URL", "spectator URL").
platform::Frame LinksScreen(const std::vector<std::string>& lines);

}  // namespace client
