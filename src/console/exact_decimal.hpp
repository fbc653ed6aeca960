// Private helpers of the number formats (numbers.cpp, picture.cpp): the exact
// decimal expansion of a binary floating value and its half-up rounding.
// Not part of the console interface; only the console's own files use it.
#pragma once

#include <string>

namespace console::detail {

// A non-negative decimal number: digits d1 d2 ... dn (no leading or trailing
// zeros) with d1 standing at the place 10^exponent, so that the value is
// d1 * 10^exponent + d2 * 10^(exponent-1) + ... . No digits means zero.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The exact decimal value of |value| (every binary floating value has a finite
// decimal expansion). A non-finite value gives zero; callers test for it first.
Decimal ExactDecimal(double value);

// Keeps at most `count` significant digits, rounding half up (away from zero)
// on the dropped digits. count must be at least 1.
void RoundToSignificant(Decimal& number, int count);

// Keeps the digits at the places 10^lowest and above, rounding half up on the
// dropped digits (lowest = -2 rounds to two decimals).
void RoundToPlace(Decimal& number, int lowest);

// The plain text of a floating value (sign position, no trailing blank) with
// at most `significant` digits and `letter` ('E' or 'D') for the exponent
// form; forceExponent always uses the exponent form.
std::string FloatingText(double value, int significant, char letter, bool forceExponent);

}  // namespace console::detail
