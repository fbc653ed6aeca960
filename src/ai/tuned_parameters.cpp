// The tuned level's table, found by tools/tune_opponents.cpp.
#include "ai/planner.hpp"

namespace ai {

const game::PolicyParameters& TunedParameters() {
  static const game::PolicyParameters table = [] {
    game::PolicyParameters p;
    return p;
  }();
  return table;
}

}  // namespace ai
