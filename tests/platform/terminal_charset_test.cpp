// Code page 437 on terminals: Unicode, line drawing, ASCII stand-ins, and the
// character set the locale calls for.
#include "terminal/terminal_charset.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

// 0x7F is left out because its glyph, U+2302, is not accepted on the way back; the same holds for
// glyphs of codes below 0x20, such as U+263A.
TEST(CodePage437, EveryCharacterSurvivesTheRoundTrip) {
  for (int c = 0x20; c <= 0xFF; ++c) {
    if (c == 0x7F) continue;
    // Starts as the opposite of what is expected, so the call itself has to set it.
    bool ok = false;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c)), ok), c) << c;
    EXPECT_TRUE(ok) << c;
  }
}

// Starts at 1 because code 0 is drawn as a space, the same glyph as 0x20. A repeated glyph makes
// insert return false.
TEST(CodePage437, GlyphsAreDistinct) {
  std::set<char32_t> seen;
  for (int c = 1; c <= 0xFF; ++c) {
    EXPECT_TRUE(seen.insert(Cp437ToUnicode(static_cast<uint8_t>(c))).second) << c;
  }
}

// Pins actual values, since the round trip would still pass if two codes had their glyphs
// exchanged in both directions. Look-alikes matter here: 0xE1 is the sharp s U+00DF, not a Greek
// beta, and 0xE6 is the micro sign U+00B5, not a Greek mu.
TEST(CodePage437, KnownGlyphs) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x1E, U'\u25B2'}, {0x5F, U'_'},      {0x7E, U'~'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'},
      {0xB3, U'\u2502'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'},
      {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xEA, U'\u03A9'}, {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'},
      {0xFF, U'\u00A0'},
  };
  for (const auto& [code, unicode] : cases) {
    EXPECT_EQ(Cp437ToUnicode(code), unicode) << int(code);
  }
}

TEST(CodePage437, Utf8OfOneTwoAndThreeBytes) {
  const std::pair<uint8_t, std::string> cases[] = {
      {'A', "A"},
      {0x82, "\xC3\xA9"},      // U+00E9
      {0xFF, "\xC2\xA0"},      // U+00A0
      {0xC9, "\xE2\x95\x94"},  // U+2554
      {0x01, "\xE2\x98\xBA"},  // U+263A
  };
  for (const auto& [code, utf8] : cases) {
    // The text already there shows that the function appends and does not overwrite.
    std::string out = "x";
    AppendCp437AsUtf8(out, code);
    EXPECT_EQ(out, "x" + utf8) << int(code);
  }
}

// Beside characters the page has no code for, this covers the glyphs of 0x01 and 0x7F, plain
// control characters, and 0x110000, one past the last Unicode code point. Refusal is a result of 0
// together with ok set to false.
TEST(CodePage437, CharactersItLacksAreRefused) {
  for (char32_t c : {U'\u20AC', U'\u00C0', U'\U0001F600', U'\u263A', U'\u2302', char32_t{3},
                     char32_t{0x7F}, char32_t{0x110000}}) {
    bool ok = true;
    EXPECT_EQ(UnicodeToCp437(c, ok), 0) << uint32_t(c);
    EXPECT_FALSE(ok) << uint32_t(c);
  }
}

TEST(CodePage437, EveryStandInIsPrintableAscii) {
  for (int c = 0; c <= 0xFF; ++c) {
    const char standIn = AsciiStandIn(static_cast<uint8_t>(c));
    EXPECT_TRUE(standIn >= 0x20 && standIn < 0x7F) << c;
    if (c >= 0x20 && c < 0x7F) {
      EXPECT_EQ(standIn, c);
    }
  }
}

TEST(CodePage437, StandInsComeClose) {
  const std::pair<uint8_t, char> cases[] = {
      {0xCD, '='}, {0xC4, '-'}, {0xB3, '|'}, {0xBA, '|'}, {0xC9, '+'}, {0xC5, '+'}, {0xCE, '+'},
      {0xDB, '#'}, {0xB2, '#'}, {0x82, 'e'}, {0x80, 'C'}, {0xA4, 'n'}, {0x9C, 'L'}, {0xF8, 'o'},
      {0xF1, '+'}, {0xF3, '<'}, {0xE3, 'p'}, {0x00, ' '}, {0xFF, ' '}, {0x18, '^'}, {0x7F, '^'},
  };
  for (const auto& [code, standIn] : cases) EXPECT_EQ(AsciiStandIn(code), standIn) << int(code);
}

// The letters are those of the DEC line drawing set, where q is a horizontal line and x a vertical
// one. It has single lines only, so double frames map to the same letters. The full block 0xDB is
// the one case with two letters.
TEST(CodePage437, BoxAndBlockCharactersHaveLineDrawingForms) {
  const std::pair<uint8_t, std::string_view> cases[] = {
      {0xCD, "q"}, {0xC4, "q"}, {0xB3, "x"}, {0xBA, "x"}, {0xDA, "l"}, {0xC9, "l"},
      {0xBF, "k"}, {0xBB, "k"}, {0xC0, "m"}, {0xC8, "m"}, {0xD9, "j"}, {0xBC, "j"},
      {0xC3, "t"}, {0xCC, "t"}, {0xB4, "u"}, {0xB9, "u"}, {0xC2, "w"}, {0xCB, "w"},
      {0xC1, "v"}, {0xCA, "v"}, {0xC5, "n"}, {0xCE, "n"}, {0xB1, "a"}, {0xDB, "0a"},
  };
  for (const auto& [code, letters] : cases)
    EXPECT_EQ(LineDrawingLetters(code), letters) << int(code);
  // An empty result means there is no line drawing form. The degree sign 0xF8 is expected to have
  // none, although the DEC set includes one.
  for (uint8_t code : {uint8_t{'A'}, uint8_t{0x82}, uint8_t{0xDC}, uint8_t{0xF8}, uint8_t{0xFE}})
    EXPECT_EQ(LineDrawingLetters(code), "") << int(code);
}

// The first three fields are passed to AutomaticCharset in this order: the locale in effect, its
// codeset, and the name asked for.
struct LocaleCase {
  const char* loaded;
  const char* codeset;
  const char* requested;
  Charset charset;
};

// The codeset decides when a real locale is loaded. When C is loaded but another name was
// requested, the codeset only describes C, so the name decides: de_DE.utf8 gives UTF-8, while
// fr_FR, naming no codeset, gives line drawing.
TEST(TerminalCharset, TheLocaleChoosesUtf8OrLineDrawing) {
  const LocaleCase cases[] = {
      // Nothing chosen: UTF-8, as most such terminals are.
      {"C", "ANSI_X3.4-1968", "", Charset::kUtf8},
      {"C", "ANSI_X3.4-1968", "C", Charset::kUtf8},
      {"POSIX", "ANSI_X3.4-1968", "POSIX", Charset::kUtf8},
      // A locale in effect says what it is.
      {"en_US.UTF-8", "UTF-8", "en_US.UTF-8", Charset::kUtf8},
      {"C.utf8", "UTF-8", "C.utf8", Charset::kUtf8},
      {"en_US.ISO-8859-1", "ISO-8859-1", "en_US.ISO-8859-1", Charset::kLineDrawing},
      {"ru_RU.KOI8-R", "KOI8-R", "ru_RU.KOI8-R", Charset::kLineDrawing},
      // One asked for but not installed: its name tells.
      {"C", "ANSI_X3.4-1968", "de_DE.utf8", Charset::kUtf8},
      {"C", "ANSI_X3.4-1968", "en_GB.UTF-8@euro", Charset::kUtf8},
      {"C", "ANSI_X3.4-1968", "en_US.ISO-8859-1", Charset::kLineDrawing},
      {"C", "ANSI_X3.4-1968", "de_DE.ISO-8859-15@euro", Charset::kLineDrawing},
      {"C", "ANSI_X3.4-1968", "fr_FR", Charset::kLineDrawing},
  };
  for (const LocaleCase& c : cases) {
    EXPECT_EQ(AutomaticCharset(c.loaded, c.codeset, c.requested), c.charset)
        << c.loaded << " / " << c.codeset << " / " << c.requested;
  }
}

}  // namespace
}  // namespace platform
