// The console's number forms against the plain reference implementation
// (reference_format.cpp) over random and edge values and pictures: every
// text must be the same, byte for byte.
//
// The count of random values is small in the regular run; a long run is
//   IH_DIFFERENTIAL_VALUES=10000000 build/test_console --gtest_filter='FormatDifferential*'
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/numbers.hpp"
#include "console/picture.hpp"
#include "console/reference_format.hpp"
#include "console/screen.hpp"

namespace console {
namespace {

long long ValueCount(long long regular) {
  const char* text = std::getenv("IH_DIFFERENTIAL_VALUES");
  return text != nullptr ? std::atoll(text) : regular;
}

// The pictures the game prints through, as they are joined at start-up.
std::vector<std::string> GamePictures() {
  const std::string count(kCountPicture);
  const std::string money(kMoneyPicture);
  const std::string block(1, static_cast<char>(219));
  return {
      count,
      money,
      std::string(kWideMoneyPicture),
      "On Treasury   : ##.# %",
      "On Loans      :###.# %",
      "GNP/c : $##,###",
      "Army Personnel  : ####,###",
      "No. of Volunteer Soldiers  : ##,###       GNP/c  :  $##,###",
      "(Weather  : ### %)",
      "Current Quality of Government Services :#### %",
      " Units Available :  ##,###",
      "Maximum Units:##,###",
      " No. of Soldiers :####,###",
      "Soldiers per Unit ###",
      " Technology Rating : ###.#     Defensive Strength : ###.#",
      "How Many Soldiers (Max =###,###) to Draft ? ",
      "Weather :### %",
      "Your Credit Rating  : #,###.#",
      "Current Interest Rate  : ###.# %",
      "#####  #####  ##,###",
      "## \\        \\  ##,###,###  ### :",
      "##  \\       \\   :",
      "\\       \\ #####      \\         \\ #####    :  ",
      "## \\        \\ ###,###,### ##,###  ###  ####   ####",
      "\\         \\  : ####  " + block + " ",
      " # \\        \\ :####% " + block,
      "# \\       \\   ##,### " + count + "##,###  D:### A:### O:### ####.# %  ###.# %",
      "# \\       \\ ##,### " + count + "##,###  D: ### A: ### O: ### ####.# %  ###.# %",
      "Treasury :" + money,
      "(Treasury  : " + money + ")",
  };
}

// A random picture: fields of every kind (plain, with separators, with a
// point, a point first, up to 24 positions and now and then beyond), text
// fields, and literals that look like field characters.
std::string RandomPicture(std::mt19937_64& random) {
  static const char* const kLiterals[] = {"$", "%", " ",  ": ",   "ab",
                                          ",", ".", "\\", "No. ", "\x1c"};
  std::string picture;
  const int parts = 1 + static_cast<int>(random() % 5);
  for (int p = 0; p < parts; ++p) {
    switch (random() % 6) {
      case 0:
      case 1: {
        const int whole = static_cast<int>(random() % (random() % 8 == 0 ? 30 : 12));
        const bool commas = random() % 2 == 0;
        for (int i = 0; i < whole; ++i) {
          picture += '#';
          if (commas && i + 1 < whole && (whole - i - 1) % 3 == 0) picture += ',';
        }
        if (random() % 3 == 0 || whole == 0) {
          picture += '.';
          const int decimals = 1 + static_cast<int>(random() % (random() % 8 == 0 ? 40 : 4));
          picture.append(static_cast<std::size_t>(decimals), '#');
        }
        break;
      }
      case 2:
        picture += '\\';
        picture.append(random() % 12, ' ');
        picture += '\\';
        break;
      default:
        picture += kLiterals[random() % std::size(kLiterals)];
        break;
    }
  }
  return picture;
}

// Values of every kind: random bits of both precisions, the game's range,
// exact ties at decimal places and at significant digits, powers of ten and
// their neighbours, the edges of each precision and of 64 and 128 bits.
class ValueSource {
 public:
  explicit ValueSource(std::uint64_t seed) : random_(seed) {
    const double edges[] = {0.0,
                            -0.0,
                            std::numeric_limits<double>::denorm_min(),
                            DBL_MIN,
                            DBL_MAX,
                            static_cast<double>(FLT_MAX),
                            static_cast<double>(FLT_MIN),
                            static_cast<double>(std::numeric_limits<float>::denorm_min()),
                            0x1p24,
                            0x1p53,
                            0x1p53 + 2,
                            0x1p63,
                            0x1p64,
                            0x1p100,
                            0x1p127,
                            0x1p128,
                            0.5,
                            0.05,
                            0.005,
                            1234.5,
                            1234568.5,
                            9999999.5,
                            999999.95,
                            0.49999999999999994,
                            1e23,
                            123456792.0,
                            0x1p52,         // whole numbers are rounded through their
                            0x1p52 - 0.5};  // whole part and fraction below it
    for (double e : edges) {
      for (double v : {e, std::nextafter(e, 0.0), std::nextafter(e, INFINITY)}) {
        edges_.push_back(v);
        edges_.push_back(-v);
      }
    }
    // Few binary digits far below 1: many decimals before the digits end.
    for (int k = 90; k <= 140; ++k) {
      for (double m : {1.0, 3.0, 16777215.0, 9007199254740991.0}) {
        edges_.push_back(std::ldexp(m, -k));
        edges_.push_back(-std::ldexp(m, -k));
      }
    }
    for (int k = -45; k <= 45; ++k) {
      const double power = std::pow(10.0, k);
      for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, INFINITY),
                       static_cast<double>(static_cast<float>(power))}) {
        edges_.push_back(v);
        edges_.push_back(-v);
      }
    }
  }

  const std::vector<double>& edges() const { return edges_; }

  double Next() {
    if (edge_ < edges_.size()) return edges_[edge_++];
    const double sign = random_() % 2 == 0 ? 1.0 : -1.0;
    switch (random_() % 7) {
      case 0: {  // any double
        double v = 0;
        do {
          const std::uint64_t bits = random_();
          std::memcpy(&v, &bits, sizeof v);
        } while (!std::isfinite(v));
        return v;
      }
      case 1: {  // any float
        float v = 0;
        do {
          const auto bits = static_cast<std::uint32_t>(random_());
          std::memcpy(&v, &bits, sizeof v);
        } while (!std::isfinite(v));
        return static_cast<double>(v);
      }
      case 2:
      case 3: {  // the game's range, in both precisions
        std::uniform_real_distribution<double> mantissa(1, 10);
        const double v =
            sign * mantissa(random_) * std::pow(10.0, static_cast<int>(random_() % 33) - 12);
        return random_() % 2 == 0 ? v : static_cast<double>(static_cast<float>(v));
      }
      case 4: {  // odd / 2^j: an exact tie at j - 1 decimals, now and then far below 1
        const std::uint64_t odd = (random_() >> (11 + random_() % 50)) | 1;
        const int j = 1 + static_cast<int>(random_() % (random_() % 4 == 0 ? 160 : 30));
        return sign * std::ldexp(static_cast<double>(odd), -j);
      }
      case 5: {  // ties at the 7th and 16th significant digit
        const bool single = random_() % 2 == 0;
        const std::uint64_t digits = single ? 1000000 + random_() % 9000000
                                            : 1000000000000000ull + random_() % 9000000000000000ull;
        const double v = (static_cast<double>(digits) + 0.5) *
                         std::pow(10.0, static_cast<int>(random_() % 9) - 4);
        return sign * (single ? static_cast<double>(static_cast<float>(v)) : v);
      }
      default: {  // whole numbers
        const int bits = static_cast<int>(random_() % 64);
        return sign * static_cast<double>(random_() >> bits);
      }
    }
  }

 private:
  std::mt19937_64 random_;
  std::vector<double> edges_;
  std::size_t edge_ = 0;
};

std::string Shown(std::string_view text) {
  std::string shown;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127) {
      shown += "\\x" + std::to_string(u);
    } else {
      shown += c;
    }
  }
  return '"' + shown + '"';
}

// The picture's text against the reference, also written onto a screen when
// it fits on one row.
void ExpectSamePicture(const std::string& picture, const std::vector<PictureValue>& values,
                       const std::vector<reference::Value>& expectedValues, Screen& screen) {
  const std::string expected = reference::FormatPicture(picture, expectedValues);
  ASSERT_EQ(FormatPicture(picture, values), expected) << "picture " << Shown(picture);
  if (expected.size() > 80 ||
      expected.find_first_of("\x07\x0a\x0d\x1c\x1d\x1e\x1f") != std::string::npos)
    return;
  screen.Clear();
  WritePicture(screen, picture, values);
  ASSERT_EQ(screen.RowText(1).substr(0, expected.size()), expected) << "screen " << Shown(picture);
}

TEST(FormatDifferentialTest, PlainFormsAndPicturesMatchTheReference) {
  const long long count = ValueCount(30000);
  ValueSource source(20260601);
  std::mt19937_64 random(99);
  const std::vector<std::string> gamePictures = GamePictures();
  Screen screen;
  for (long long n = 0; n < count; ++n) {
    const double value = source.Next();
    const auto single = static_cast<float>(
        std::fabs(value) > static_cast<double>(FLT_MAX) ? std::copysign(FLT_MAX, value) : value);
    ASSERT_EQ(NumberToText(value), reference::NumberToText(value)) << value;
    ASSERT_EQ(NumberToText(single), reference::NumberToText(single)) << value;
    ASSERT_EQ(PlainNumber(value), reference::NumberToText(value) + ' ') << value;
    ASSERT_EQ(NormaliseThroughText(value), reference::TextToNumber(reference::NumberToText(value)))
        << value;
    ASSERT_EQ(NormaliseThroughText(single),
              static_cast<float>(reference::TextToNumber(reference::NumberToText(single))))
        << value;

    const std::string& gamePicture =
        gamePictures[static_cast<std::size_t>(n) % gamePictures.size()];
    const std::string name = "Name" + std::to_string(n % 1000);
    ExpectSamePicture(gamePicture, {value, name, single, value}, {value, name, single, value},
                      screen);
    const std::string picture = RandomPicture(random);
    ExpectSamePicture(picture, {value, static_cast<double>(single)},
                      {value, static_cast<double>(single)}, screen);
    // Mismatched kinds: a text in a numeric field, a number in a text field.
    const std::string text = reference::NumberToText(value);
    ExpectSamePicture(picture, {text, value, name}, {text, value, name}, screen);
  }
}

// Every edge value through numeric fields of every size: up to 24 positions
// as the game allows, and beyond, up to 40 decimals.
TEST(FormatDifferentialTest, EdgeValuesThroughFieldsOfEverySize) {
  const ValueSource source(1);
  for (const int whole : {0, 1, 3, 8, 24, 36}) {
    for (int decimals = 0; decimals <= 40; ++decimals) {
      if (whole == 0 && decimals == 0) continue;
      std::string picture(static_cast<std::size_t>(whole), '#');
      if (decimals > 0) picture += "." + std::string(static_cast<std::size_t>(decimals), '#');
      const std::string withCommas = whole >= 3 ? "#,##" + picture.substr(3) : picture;
      for (const double value : source.edges()) {
        ASSERT_EQ(FormatPicture(picture, {value}), reference::FormatPicture(picture, {value}))
            << Shown(picture) << ' ' << value;
        ASSERT_EQ(FormatPicture(withCommas, {value}), reference::FormatPicture(withCommas, {value}))
            << Shown(withCommas) << ' ' << value;
      }
    }
  }
}

// Typed and saved texts, and texts cut or changed from printed numbers.
TEST(FormatDifferentialTest, TextToNumberMatchesTheReference) {
  const long long count = ValueCount(30000);
  ValueSource source(7);
  std::mt19937_64 random(8);
  static const char kAlphabet[] = " +-.0123456789eEdDx";
  for (long long n = 0; n < count; ++n) {
    std::string text = reference::NumberToText(source.Next());
    switch (random() % 4) {
      case 0:
        text = text.substr(0, random() % (text.size() + 1));
        break;
      case 1:
        text[random() % text.size()] = kAlphabet[random() % (sizeof kAlphabet - 1)];
        break;
      case 2: {
        text.clear();
        const std::size_t length = random() % 200;
        for (std::size_t i = 0; i < length; ++i)
          text += kAlphabet[random() % (sizeof kAlphabet - 1)];
        break;
      }
      default:
        text += "e" + std::to_string(static_cast<long long>(random() % 800) - 400);
        break;
    }
    const double got = TextToNumber(text);
    const double expected = reference::TextToNumber(text);
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << Shown(text);
  }
}

}  // namespace
}  // namespace console
