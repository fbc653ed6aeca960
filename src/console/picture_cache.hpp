// A picture read into its fields and the literal runs between them, and the
// table of pictures read so far on this thread. Private to the console's
// files (picture.cpp prints through what is read here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/picture.hpp"

namespace console::detail {

// One field of a picture. The picture is treated as bytes: every character
// that is not part of a field (codes 128 and above included) is a literal.
struct Field {
  enum class Kind { None, Number, Text } kind = Kind::None;
  std::size_t length = 0;  // characters of the picture the field takes
  // Number fields:
  int width = 0;     // positions: "#", "," and "." each count one
  int decimals = 0;  // "#" after the point
  bool point = false;
  bool commas = false;
};

// A picture read once: each field with the literal run before it, and the
// literal run after the last field. Runs are places in the joined text.
struct Run {
  std::uint32_t begin = 0;
  std::uint32_t length = 0;
};
struct CompiledField {
  Run before;
  Field field;
};
struct CompiledPicture {
  std::string text;
  bool lowBytes = false;  // the text holds a byte below 32
  std::vector<CompiledField> fields;
  Run after;
  std::string_view RunText(Run run) const {
    return std::string_view(text).substr(run.begin, run.length);
  }
};

// The picture read, from the table when it was read before on this thread.
// The table is the thread's own and every entry stays as made, so games on
// other threads never meet it; it is looked up without a lock.
const CompiledPicture& ReadPicture(const PictureText& picture);

}  // namespace console::detail
