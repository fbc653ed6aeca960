// Private helpers of the number formats (numbers.cpp, picture.cpp, console.cpp): rounding
// a binary floating value half up on its exact decimal value, and the plain
// text built from the rounded digits. Not part of the console interface; only
// the console's own files use it.
//
// Two paths give the same digits. The fast one works on whole numbers of up
// to 127 bits (a value m * 2^e times or divided by a power of ten), which
// covers every value the game shows. The multi-word one expands the value
// exactly and rounds its digits; it serves the values far outside that range.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace console::detail {

__extension__ typedef unsigned __int128 Wide;

// |value| / 10^place rounded half up (away from zero) to a whole number, when
// the whole number and the products on the way fit in 127 bits; false
// otherwise. place 0 rounds to a whole number, -2 to hundredths.
bool RoundAtPlace(double value, int place, Wide& result);

// The decimal digits of a whole number (none for zero), most significant
// first; returns how many were written (at most 39).
int WholeDigits(Wide value, char* out);

// Decimal digits d1 d2 ... dn (no leading or trailing zeros) with d1 standing
// at the place 10^exponent. No digits means zero.
struct Decimal {
  std::array<char, 800> digits;  // an exact double has at most 767 significant digits
  int count = 0;
  int exponent = 0;
  std::string_view view() const { return {digits.data(), static_cast<std::size_t>(count)}; }
};

// The exact decimal value of |value|. A non-finite value gives zero; callers
// test for it first.
void ExactDecimal(double value, Decimal& result);
// Keeps at most `count` significant digits, rounding half up on the dropped
// digits. count must be at least 1.
void RoundToSignificant(Decimal& number, int count);
// Keeps the digits at the places 10^lowest and above, rounding half up.
void RoundToPlace(Decimal& number, int lowest);

// |value| rounded half up to at most `significant` digits (1 to 17), trailing
// zeros dropped.
void RoundedSignificant(double value, int significant, Decimal& result);

// A short text held in place, without the heap.
struct ShortText {
  std::array<char, 32> chars;
  int size = 0;
  std::string_view view() const { return {chars.data(), static_cast<std::size_t>(size)}; }
  void Add(char c) { chars[static_cast<std::size_t>(size++)] = c; }
};

// The plain text of a floating value (sign position, no trailing blank) with
// at most `significant` digits and `letter` ('E' or 'D') for the exponent
// form; forceExponent always uses the exponent form (numbers.cpp).
ShortText FloatingText(double value, int significant, char letter, bool forceExponent);

// The plain form with its trailing blank (numbers.cpp).
ShortText PlainText(float value);
ShortText PlainText(double value);
ShortText PlainText(int value);

}  // namespace console::detail
