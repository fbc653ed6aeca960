// Formatted output through number pictures such as "$##,###,###,###  ".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace console {

inline constexpr std::string_view kCountPicture = "###,###,###  ";
inline constexpr std::string_view kMoneyPicture = "$##,###,###,###  ";
inline constexpr std::string_view kWideMoneyPicture = "$###,###,###,###  ";

// A value for a picture field: a number for a "#" field, a text for a "\ \" field.
struct PictureValue {
  PictureValue(double number) : number(number) {}
  PictureValue(int number) : number(number) {}
  PictureValue(const char* text) : isText(true), text(text) {}
  PictureValue(std::string text) : isText(true), text(std::move(text)) {}
  bool isText = false;
  double number = 0;
  std::string text;
};

// The characters printing the values through the picture produces (without a
// line end). Fields and values are matched in order; the picture starts again
// when values remain; printing stops at the first field without a value.
std::string FormatPicture(std::string_view picture, const std::vector<PictureValue>& values);

}  // namespace console
