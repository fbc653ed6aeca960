// Fuzz target for the saved-game reader. Any bytes either restore a game or
// are refused; a restored game holds only finite values and sound counts,
// and it survives saving and restoring as far as the file format allows.
//
// The format keeps 16 significant digits, so the first save of a restored
// game may round its values, and at a power of ten the rounded value can
// read back as the double just below it, whose own 16 digits differ
// ("1D+23" reads back as 9.999999999999999D+22). What the format does
// promise is checked instead of a byte-equal second save: the first save
// reads back to values within its 16 digits of the restored ones, and the
// second save, of a game already rounded once, is written again unchanged.
//
// Build and run (clang): ./scripts/setup.sh fuzz, then
//   build-fuzz/fuzz_saved_game -max_total_time=60 -max_len=8192 fuzz/corpus
#include <cfloat>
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

// The columns held in single precision during a turn.
bool IsSingle(game::CountryField field) {
  switch (field) {
    case Population:
    case Treasury:
    case GnpPerCapita:
    case Soldiers:
    case ArmyEfficiency:
    case ArmyUnits:
    case ServicesQuality:
    case FoodRatio:
      return true;
    default:
      return false;
  }
}

void CheckSound(const game::Game& game) {
  const int count = game::CountryCountOf(game);
  Check(count >= 2 && count <= game::kMaxCountries);
  Check(game.state.HumanCount + game.state.ComputerCount == game.state.CountryCount);
  Check(game.state.DoubleCheckOption == 0);
  for (int row = 1; row <= count; ++row) {
    for (int col = 0; col <= game::kFieldCount; ++col) {
      const double cell =
          game.table.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
      Check(std::isfinite(cell));
      if (IsSingle(static_cast<game::CountryField>(col))) Check(std::fabs(cell) <= FLT_MAX);
    }
    for (char c : game.CountryNames[static_cast<std::size_t>(row)])
      Check(static_cast<unsigned char>(c) >= 32 && c != 127);
  }
}

// 16 significant digits: within half a unit of the 16th digit, and the
// reading rounds once more to the nearest double.
bool WithinSixteenDigits(double restored, double original) {
  return std::fabs(restored - original) <= std::fabs(original) * 1e-15;
}

void CheckSameGame(const game::Game& restored, const game::Game& original) {
  const game::GameState& r = restored.state;
  const game::GameState& o = original.state;
  Check(r.Year == o.Year && r.WeatherQuality == o.WeatherQuality &&
        r.BaseInterestRate == o.BaseInterestRate && r.HumanCount == o.HumanCount &&
        r.ComputerCount == o.ComputerCount && r.CountryCount == o.CountryCount &&
        r.SubsidiesOption == o.SubsidiesOption && r.WorldFoodPrice == o.WorldFoodPrice &&
        r.SinglePageBattleOption == o.SinglePageBattleOption);
  Check(restored.continuity.LastTurnStrategy == original.continuity.LastTurnStrategy);
  Check(restored.continuity.Reserved == original.continuity.Reserved);
  for (int row = 1; row <= game::CountryCountOf(original); ++row) {
    const auto i = static_cast<std::size_t>(row);
    Check(restored.CountryNames[i] == original.CountryNames[i]);
    for (std::size_t col = 0; col <= game::kFieldCount; ++col)
      Check(WithinSixteenDigits(restored.table.cells[i][col], original.table.cells[i][col]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  LoadTarget target;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!persistence::ReadSavedGame(text, target.game)) return 0;
  CheckSound(target.game);
  // Every game the reader accepts, the reader accepts again once saved.
  const std::string first = persistence::SavedGameText(target.game);
  LoadTarget once;
  Check(persistence::ReadSavedGame(first, once.game));
  CheckSameGame(once.game, target.game);
  const std::string second = persistence::SavedGameText(once.game);
  LoadTarget twice;
  Check(persistence::ReadSavedGame(second, twice.game));
  Check(persistence::SavedGameText(twice.game) == second);
  return 0;
}
