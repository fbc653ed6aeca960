// The loop that starts a game again after a restart.
#pragma once

#include "app/options.hpp"
#include "platform/platform.hpp"

namespace app {

// Plays until the program ends; returns its exit status. Throws
// platform::InputClosed when input ends.
int RunGame(platform::Platform& backend, const Options& options);

}  // namespace app
