// imperial-helm --join URL: the terminal client of an online game. The
// screen is the terminal backend's, drawing the frames the server sends; the
// keys typed go to the server, which counts them where this seat may answer.
#pragma once

#include <string>
#include <vector>

namespace client {

bool AsksToJoin(const std::vector<std::string>& args);
// Plays until the player leaves (Ctrl+C) or the game ends; the exit status.
int JoinMain(const std::vector<std::string>& args);

}  // namespace client
