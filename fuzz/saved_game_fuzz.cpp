// Fuzz target for the saved-game reader. Any bytes either restore a game or
// are refused; a restored game holds only finite values and sound counts,
// and saving it gives a text that reads back to the same text.
//
// Build and run (clang):
//   cmake --preset fuzz -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined
//   cmake --build --preset fuzz
//   build-fuzz/fuzz_saved_game -max_total_time=60 fuzz/corpus
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/state.hpp"
#include "persistence/persistence.hpp"
#include "platform/scripted.hpp"

namespace {

using enum game::CountryField;

// The game as the start-up leaves it before LoadGame.
struct LoadTarget {
  LoadTarget() {
    game.state.CountryCount = 9;
    game.continuity.RestoringSavedGame = true;
    game::CreateTables(game);
  }
  platform::ScriptedPlatform platform;
  game::Game game{platform};
};

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckSound(const game::Game& game) {
  const int count = game::CountryCountOf(game);
  Check(count >= 2 && count <= game::kMaxCountries);
  Check(game.state.HumanCount + game.state.ComputerCount == game.state.CountryCount);
  Check(game.state.DoubleCheckOption == 0);
  for (int row = 1; row <= count; ++row) {
    for (double cell : game.table.cells[static_cast<std::size_t>(row)]) Check(std::isfinite(cell));
    Check(row > game.state.HumanCount || game.table(row, Treasury) >= 0);
    Check(game.table(row, FoodReserve) >= 0 && game.table(row, TechnologyRating) < 200);
    for (char c : game.CountryNames[static_cast<std::size_t>(row)])
      Check(static_cast<unsigned char>(c) >= 32 && c != 127);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  LoadTarget target;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!persistence::ReadSavedGame(text, target.game)) return 0;
  CheckSound(target.game);
  const std::string saved = persistence::SavedGameText(target.game);
  LoadTarget again;
  Check(persistence::ReadSavedGame(saved, again.game));
  Check(persistence::SavedGameText(again.game) == saved);
  return 0;
}
