// imperial-helm --serve: the game server's command line and its run.
#pragma once

#include <string>
#include <vector>

namespace server {

// True when the arguments ask for the server.
bool AsksToServe(const std::vector<std::string>& args);
// Runs the server until SIGINT or SIGTERM; returns the exit status.
int ServeMain(const std::vector<std::string>& args);

}  // namespace server
