// Fuzz target for the saved-game reader. Any bytes either restore a game or
// are refused; a restored game holds only finite values and sound counts,
// and it survives saving and restoring as far as the file format allows
// (see support/round_trip.hpp).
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
#include "support/restored_game.hpp"
#include "support/round_trip.hpp"

namespace {

using enum game::CountryField;
using testing_support::LoadTarget;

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  LoadTarget target;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!persistence::ReadSavedGame(text, target.game)) return 0;
  CheckSound(target.game);
  // Every game the reader accepts survives the file as far as its format allows.
  Check(testing_support::RoundTripFault(target.game).empty());
  return 0;
}
