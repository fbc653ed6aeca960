// The end-of-year menu and the saved-game file.
#pragma once

#include <string>
#include <string_view>

#include "model/state.hpp"

namespace persistence {

inline constexpr const char* kSavedGameFile = "IHGAME.DAT";

// Writes the saved game; false (after showing the disk error) when it failed.
bool SaveGame(game::Game& game);
// The load dialogue; returns after a complete restore, restarts on Abort.
void LoadGame(game::Game& game);
[[noreturn]] void RestartProgram();

// The file's text for a game, and the reading of such a text into a game
// (false when the text cannot be trusted). Used by SaveGame, LoadGame and tests.
std::string SavedGameText(const game::Game& game);
bool ReadSavedGame(std::string_view text, game::Game& game);

}  // namespace persistence
