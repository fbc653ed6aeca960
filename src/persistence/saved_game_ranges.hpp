// The values a restored game may hold: those the game itself produces, as far
// as one more year of the rules can take them without leaving the precision
// they are kept in. A file outside them is refused like any other file that
// cannot be trusted.
#pragma once

#include <array>
#include <cstdint>

#include "model/state.hpp"

namespace persistence {

// Line 2 of the file, in file order.
struct SavedSettings {
  int16_t year = 0;
  int16_t weather = 0;  // position 2; position 12 repeats it and is the one kept
  int16_t baseInterestRate = 0;
  double humanCount = 0;
  double computerCount = 0;
  double countryCount = 0;
  int16_t subsidiesOption = 0;
  int16_t worldFoodPrice = 0;
  int16_t turnStrategy = 0;
  int16_t singlePageBattleOption = 0;
  int16_t weatherAgain = 0;
  std::array<int16_t, 4> reserved{};  // positions 11, 13, 14 and 15
};

bool SettingsInRange(const SavedSettings& settings);

// Rows 1 to countryCount of a restored table; the settings are in range.
bool CountriesInRange(const game::CountryTable& table, const SavedSettings& settings);

}  // namespace persistence
