// What the saved-game file promises of any game the reader accepts: saved and
// restored, it is the same game within the 16 significant digits the file
// keeps, and a game that has been through the file once is written the same
// way again.
//
// A byte-equal second save is not promised: the first save may round a
// value, and at a power of ten the rounded value can read back as the double
// just below it, whose own 16 digits differ ("1D+23" reads back as
// 9.999999999999999D+22).
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "model/state.hpp"
#include "persistence/persistence.hpp"
#include "support/restored_game.hpp"

namespace testing_support {

// The writer and the reader under check.
struct SavedGameFormat {
  std::function<std::string(const game::Game&)> save = persistence::SavedGameText;
  std::function<bool(std::string_view, game::Game&)> read = persistence::ReadSavedGame;
};

// 16 significant digits: within half a unit of the 16th digit, and the
// reading rounds once more to the nearest double.
inline bool WithinSixteenDigits(double restored, double original) {
  return std::fabs(restored - original) <= std::fabs(original) * 1e-15;
}

// What of the original the restored game does not hold; "" when it holds all.
inline std::string Difference(const game::Game& restored, const game::Game& original) {
  const game::GameState& r = restored.state;
  const game::GameState& o = original.state;
  if (r.Year != o.Year || r.WeatherQuality != o.WeatherQuality ||
      r.BaseInterestRate != o.BaseInterestRate || r.HumanCount != o.HumanCount ||
      r.ComputerCount != o.ComputerCount || r.CountryCount != o.CountryCount ||
      r.SubsidiesOption != o.SubsidiesOption || r.WorldFoodPrice != o.WorldFoodPrice ||
      r.SinglePageBattleOption != o.SinglePageBattleOption ||
      restored.continuity.LastTurnStrategy != original.continuity.LastTurnStrategy ||
      restored.continuity.Reserved != original.continuity.Reserved)
    return "the settings";
  for (int row = 1; row <= game::CountryCountOf(original); ++row) {
    const auto i = static_cast<std::size_t>(row);
    const std::string country = "country " + std::to_string(row);
    if (restored.CountryNames[i] != original.CountryNames[i]) return country + "'s name";
    for (std::size_t col = 0; col <= game::kFieldCount; ++col)
      if (!WithinSixteenDigits(restored.table.cells[i][col], original.table.cells[i][col]))
        return country + ", column " + std::to_string(col);
  }
  return "";
}

// "" when the promise holds for the game, or what broke it.
inline std::string RoundTripFault(const game::Game& game, const SavedGameFormat& format = {}) {
  const std::string first = format.save(game);
  LoadTarget once;
  if (!format.read(first, once.game)) return "the first save is refused";
  if (const std::string difference = Difference(once.game, game); !difference.empty())
    return "the first save changes " + difference;
  const std::string second = format.save(once.game);
  LoadTarget twice;
  if (!format.read(second, twice.game)) return "the second save is refused";
  if (format.save(twice.game) != second) return "the second save is not written again the same";
  return "";
}

}  // namespace testing_support
