// A plain reference implementation of the number forms, kept for the tests
// only: every exact expansion goes through multi-word arithmetic (or printf at
// a precision that is certainly exact), and a picture is read character by
// character each time it is printed. The console's fast formatter must give
// the same text for every value and picture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace reference {
namespace detail {

// Digits d1 d2 ... dn (no leading or trailing zeros) with d1 at 10^exponent.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal ExactDecimal(double value);
void RoundToSignificant(Decimal& number, int count);
void RoundToPlace(Decimal& number, int lowest);
std::string FloatingText(double value, int significant, char letter, bool forceExponent);

}  // namespace detail

std::string NumberToText(float value);
std::string NumberToText(double value);
std::string NumberToText(int value);
double TextToNumber(std::string_view text);

// A value for a picture field: a number, or a text.
struct Value {
  Value(double number) : number(number) {}
  Value(int number) : number(number) {}
  Value(const char* text) : isText(true), text(text) {}
  Value(std::string text) : isText(true), text(std::move(text)) {}
  bool isText = false;
  double number = 0;
  std::string text;
};

std::string FormatPicture(std::string_view picture, const std::vector<Value>& values);

}  // namespace reference
