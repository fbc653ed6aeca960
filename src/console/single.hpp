// Single precision as the game keeps it: a value is rounded to a float where
// it is stored, exactly as a float store rounds. A value beyond the largest
// finite float is held at it instead of becoming infinite, so money, people
// and food can grow as far as the precision goes and no further; nothing
// below that limit changes.
#pragma once

#include <limits>

namespace console {

inline constexpr double kLargestSingle = std::numeric_limits<float>::max();

constexpr float HeldSingle(double value) {
  if (value > kLargestSingle) return std::numeric_limits<float>::max();
  if (value < -kLargestSingle) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

// A single-precision working value. It reads as a float, so the arithmetic
// around it is the float arithmetic of the rules; every store goes through
// HeldSingle. It has no compound stores: a rule writes the store it makes.
class Single {
 public:
  constexpr Single() = default;
  constexpr Single(double value) : value_(HeldSingle(value)) {}  // NOLINT: stores round implicitly
  constexpr operator float() const { return value_; }            // NOLINT

 private:
  float value_ = 0;
};

}  // namespace console
