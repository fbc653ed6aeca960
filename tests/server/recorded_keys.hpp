// What decides a stored online game: every key the game took, in order,
// and every year's check, up to the close of a given year.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/store.hpp"

namespace server_testing {

// "key CODE SCAN" and "year N CHECKSUM" lines of the game's recording up to
// the check of year `years`; a recording that does not read, or stops
// before that year, is a test failure.
std::vector<std::string> KeysAndChecks(server::GameStore& store, int64_t game, int years);

// Where two such lists first differ, with the lines around it; empty when equal.
std::string FirstDifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& expected);

}  // namespace server_testing
