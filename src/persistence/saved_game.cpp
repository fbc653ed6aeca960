#include "persistence/persistence.hpp"

namespace persistence {

bool SaveGame(game::Game&) { return false; }
void LoadGame(game::Game&) {}
void RestartProgram() { throw game::ProgramRestart{}; }
std::string SavedGameText(const game::Game&) { return {}; }
bool ReadSavedGame(std::string_view, game::Game&) { return false; }

}  // namespace persistence
