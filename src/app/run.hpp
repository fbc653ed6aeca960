// The loop that starts a game again after a restart.
#pragma once

#include "app/options.hpp"
#include "platform/platform.hpp"

namespace app {

struct Session;

// Plays until the program ends; returns its exit status. Throws
// platform::InputClosed when input ends. The session's files are opened.
int RunGame(platform::Platform& backend, const Options& options, Session& session);

}  // namespace app
