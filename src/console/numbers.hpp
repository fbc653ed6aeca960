// The printed forms of numbers and the reading of numbers from text.
//
// Numeric model of the whole game (every rule follows it):
//  - every expression is evaluated in double precision;
//  - a value is rounded to single precision (float) only where it is stored
//    into a single-precision variable (a turn working value, a typed amount)
//    or where a rule says so;
//  - decimal constants of the formulas are single-precision values written
//    with an f suffix (0.85f, 0.2f) and converted to double where used;
//  - "/" is always real division, also between whole numbers;
//  - named quantities are double unless a rule gives another type; counters,
//    indices and prompt results are int16_t;
//  - whole-number rounding is half to even (std::nearbyint) unless a rule says
//    floor (std::floor) or truncate (std::trunc).
#pragma once

#include <string>
#include <string_view>

namespace console {

// The plain printed form: a sign position ("-" or a blank), the digits, and
// one trailing blank. Floating values keep at most 7 (float) or 16 (double)
// significant digits, rounded half up on the exact decimal expansion.
std::string PlainNumber(float value);
std::string PlainNumber(double value);
std::string PlainNumber(int value);

// The plain form without its trailing blank (the sign position stays).
std::string NumberToText(float value);
std::string NumberToText(double value);
std::string NumberToText(int value);

// Reads a number from the start of a text: blanks, sign, digits, point,
// exponent with "E" or "D"; stops at the first other character. No number
// gives 0. The result is the double nearest to the decimal value read.
double TextToNumber(std::string_view text);

// Replaces a value by the value of its plain text form.
float NormaliseThroughText(float value);
double NormaliseThroughText(double value);

}  // namespace console
