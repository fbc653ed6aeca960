// Formatted output through number pictures such as "$##,###,###,###  ".
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace console {

class Screen;

inline constexpr std::string_view kCountPicture = "###,###,###  ";
inline constexpr std::string_view kMoneyPicture = "$##,###,###,###  ";
inline constexpr std::string_view kWideMoneyPicture = "$###,###,###,###  ";

// A value for a picture field: a number for a "#" field, a text for a "\ \"
// field. A text is looked at, not copied: it lives as long as the call that
// prints it.
struct PictureValue {
  PictureValue(double number) : number(number) {}
  PictureValue(int number) : number(number) {}
  PictureValue(const char* text) : isText(true), text(text) {}
  PictureValue(std::string_view text) : isText(true), text(text) {}
  PictureValue(const std::string& text) : isText(true), text(text) {}
  bool isText = false;
  double number = 0;
  std::string_view text;
};

// The values of one printing call, in order: a braced list written at the
// call, an array or a vector.
class PictureValues {
 public:
  // The list's values live until the end of the call it is written in.
  PictureValues(std::initializer_list<PictureValue> values) : size_(values.size()) {
    data_ = std::data(values);
  }
  PictureValues(const std::vector<PictureValue>& values)
      : data_(values.data()), size_(values.size()) {}
  template <std::size_t N>
  PictureValues(const std::array<PictureValue, N>& values) : data_(values.data()), size_(N) {}
  std::size_t size() const { return size_; }
  const PictureValue& operator[](std::size_t i) const { return data_[i]; }

 private:
  const PictureValue* data_;
  std::size_t size_;
};

// A picture, or a picture joined from up to three pieces (a label before it,
// a text after it), read as the joined text without building it.
struct PictureText {
  PictureText(const char* picture) : pieces{picture} {}
  PictureText(std::string_view picture) : pieces{picture} {}
  PictureText(const std::string& picture) : pieces{picture} {}
  PictureText(std::string_view first, std::string_view second, std::string_view third = {})
      : pieces{first, second, third} {}
  std::array<std::string_view, 3> pieces;
};

// The characters printing the values through the picture produces (without a
// line end). Fields and values are matched in order; the picture starts again
// when values remain; printing stops at the first field without a value.
std::string FormatPicture(const PictureText& picture, PictureValues values);

// The same characters written onto the screen model as they are (no fit rule).
// Each distinct picture is read once per thread and kept; literal runs and
// fields then go to the screen whole, without the heap.
void WritePicture(Screen& screen, const PictureText& picture, PictureValues values);

}  // namespace console
