// The pure pieces of the terminal backend: key decoding, code page 437 and
// the colour mapping. The terminal itself is not needed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/terminal.hpp"

namespace platform {

void PrintTo(const Key& key, std::ostream* os) {
  *os << "{" << int(key.code) << "," << int(key.scan) << "}";
}

namespace {

Key Char(uint8_t code) {
  return {code, 0};
}
Key Scan(uint8_t scan) {
  return {0, scan};
}

std::vector<Key> Drain(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (auto key = decoder.Take()) keys.push_back(*key);
  return keys;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
};

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, GivesTheKeys) {
  const DecodeCase& c = GetParam();
  KeyDecoder decoder;
  decoder.Feed(c.bytes);
  EXPECT_EQ(Drain(decoder), c.keys);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.TakeInterrupts(), 0);
}

std::string CaseName(const testing::TestParamInfo<DecodeCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    CharacterKeys, DecodeTable,
    testing::Values(DecodeCase{"Letter", "a", {Char('a')}},
                    DecodeCase{"DeleteIsBackspace", "\x7f", {Char(8)}},
                    DecodeCase{"CtrlHIsBackspace", "\b", {Char(8)}},
                    DecodeCase{"CarriageReturnIsEnter", "\r", {Char(13)}},
                    DecodeCase{"LineFeedIsEnter", "\n", {Char(13)}},
                    DecodeCase{"CtrlX", "\x18", {Char(24)}}, DecodeCase{"Tab", "\t", {Char(9)}},
                    DecodeCase{"CtrlSpaceIsNulKey", std::string(1, '\0'), {Scan(3)}},
                    DecodeCase{"Underscore", "_", {Char(95)}},
                    DecodeCase{"AccentedLetter", "\xC3\xA9", {Char(0x82)}},
                    DecodeCase{"DoubleRule", "\xE2\x95\x90", {Char(205)}},
                    DecodeCase{"FullBlock", "\xE2\x96\x88", {Char(219)}},
                    DecodeCase{"EuroIsNotInTheCodePage",
                               "a\xE2\x82\xAC"
                               "b",
                               {Char('a'), Char('b')}},
                    DecodeCase{"EmojiIsNotInTheCodePage",
                               "\xF0\x9F\x98\x80"
                               "b",
                               {Char('b')}},
                    DecodeCase{"SmileyGlyphIsNoCtrlA", "\xE2\x98\xBA", {}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(MalformedUtf8IsDropped, DecodeTable,
                         testing::Values(DecodeCase{"StrayContinuation",
                                                    "\x80"
                                                    "a",
                                                    {Char('a')}},
                                         DecodeCase{"OverlongSlash",
                                                    "\xC0\xAF"
                                                    "a",
                                                    {Char('a')}},
                                         DecodeCase{"OverlongThreeBytes",
                                                    "\xE0\x80\xAF"
                                                    "a",
                                                    {Char('a')}},
                                         DecodeCase{"Surrogate",
                                                    "\xED\xA0\x80"
                                                    "a",
                                                    {Char('a')}},
                                         DecodeCase{"BeyondUnicode",
                                                    "\xF4\x90\x80\x80"
                                                    "a",
                                                    {Char('a')}},
                                         DecodeCase{"CutShort",
                                                    "\xE2\x95"
                                                    "a",
                                                    {Char('a')}},
                                         DecodeCase{"InvalidLead",
                                                    "\xFF"
                                                    "a",
                                                    {Char('a')}}),
                         CaseName);

INSTANTIATE_TEST_SUITE_P(
    EscapeSequences, DecodeTable,
    testing::Values(
        DecodeCase{"Up", "\x1b[A", {Scan(72)}}, DecodeCase{"Down", "\x1b[B", {Scan(80)}},
        DecodeCase{"Right", "\x1b[C", {Scan(77)}}, DecodeCase{"Left", "\x1b[D", {Scan(75)}},
        DecodeCase{"UpApplicationMode", "\x1bOA", {Scan(72)}},
        DecodeCase{"HomeXterm", "\x1b[H", {Scan(71)}},
        DecodeCase{"HomeVt220", "\x1b[1~", {Scan(71)}},
        DecodeCase{"HomeApplicationMode", "\x1bOH", {Scan(71)}},
        DecodeCase{"EndXterm", "\x1b[F", {Scan(79)}}, DecodeCase{"EndVt220", "\x1b[4~", {Scan(79)}},
        DecodeCase{"Insert", "\x1b[2~", {Scan(82)}}, DecodeCase{"Delete", "\x1b[3~", {Scan(83)}},
        DecodeCase{"PageUp", "\x1b[5~", {Scan(73)}}, DecodeCase{"PageDown", "\x1b[6~", {Scan(81)}},
        DecodeCase{"F1", "\x1bOP", {Scan(59)}}, DecodeCase{"F4", "\x1bOS", {Scan(62)}},
        DecodeCase{"F5", "\x1b[15~", {Scan(63)}}, DecodeCase{"F6", "\x1b[17~", {Scan(64)}},
        DecodeCase{"F10", "\x1b[21~", {Scan(68)}}, DecodeCase{"F11", "\x1b[23~", {Scan(133)}},
        DecodeCase{"F12", "\x1b[24~", {Scan(134)}},
        DecodeCase{"LinuxConsoleF1", "\x1b[[A", {Scan(59)}},
        DecodeCase{"LinuxConsoleF5", "\x1b[[E", {Scan(63)}},
        DecodeCase{"CtrlRight", "\x1b[1;5C", {Scan(116)}},
        DecodeCase{"CtrlLeft", "\x1b[1;5D", {Scan(115)}},
        DecodeCase{"AltUp", "\x1b[1;3A", {Scan(152)}},
        DecodeCase{"ShiftF1", "\x1b[1;2P", {Scan(84)}},
        DecodeCase{"CtrlF5", "\x1b[15;5~", {Scan(98)}},
        DecodeCase{"AltF12", "\x1b[24;3~", {Scan(140)}},
        DecodeCase{"CtrlAltDelete", "\x1b[3;7~", {Scan(163)}},
        DecodeCase{"RxvtCtrlUp", "\x1bOa", {Scan(141)}},
        DecodeCase{"RxvtShiftInsert", "\x1b[2$", {Scan(82)}},
        DecodeCase{"RxvtCtrlPageUp", "\x1b[5^", {Scan(132)}},
        DecodeCase{"ShiftTab", "\x1b[Z", {Scan(15)}}, DecodeCase{"AltLetter", "\x1bx", {Scan(45)}},
        DecodeCase{"AltCapitalLetter", "\x1bQ", {Scan(16)}},
        DecodeCase{"AltDigit",
                   "\x1b"
                   "1",
                   {Scan(120)}},
        DecodeCase{"AltZero",
                   "\x1b"
                   "0",
                   {Scan(129)}},
        DecodeCase{"KeypadEnter", "\x1bOM", {Char(13)}},
        DecodeCase{"KeypadDigit", "\x1bOp\x1bOy", {Char('0'), Char('9')}},
        DecodeCase{"KeypadPlus", "\x1bOk", {Char('+')}},
        DecodeCase{"TwoKeysInOneRead", "\x1b[Ab\x1b[B", {Scan(72), Char('b'), Scan(80)}},
        DecodeCase{"EscBeforeControlKey", "\x1b\r", {Char(27), Char(13)}}),
    CaseName);

// Sequences that are no key vanish whole: none of their bytes is typed.
INSTANTIATE_TEST_SUITE_P(
    SequencesThatAreNoKey, DecodeTable,
    testing::Values(DecodeCase{"PasteStart", "\x1b[200~z", {Char('z')}},
                    DecodeCase{"DeviceAttributesReport", "\x1b[?1;2cz", {Char('z')}},
                    DecodeCase{"FocusIn", "\x1b[Iz", {Char('z')}},
                    DecodeCase{"UnknownNumber", "\x1b[99~z", {Char('z')}},
                    DecodeCase{"MouseReport", "\x1b[<0;12;5Mz", {Char('z')}},
                    DecodeCase{"AltSpace", "\x1b z", {Char('z')}},
                    DecodeCase{"Overlong", "\x1b[" + std::string(100, '1') + "Az", {Char('z')}},
                    DecodeCase{"CutByNewSequence", "\x1b[1;5\x1b[B", {Scan(80)}}),
    CaseName);

TEST(KeyDecoderEscape, LoneEscWaitsAndBecomesTheEscKey) {
  KeyDecoder decoder;
  decoder.Feed(27);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_FALSE(decoder.HasKey());
  decoder.Expire();
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Char(27)});
}

TEST(KeyDecoderEscape, SequenceSplitAcrossReadsStillDecodes) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  decoder.Feed("[1;");
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("5C");
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Scan(116)});
}

TEST(KeyDecoderEscape, SecondEscEndsTheFirst) {
  KeyDecoder decoder;
  decoder.Feed("\x1b\x1b");
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Char(27)});
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("[A");
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Scan(72)});
}

TEST(KeyDecoderEscape, ExpiringAnUnfinishedSequence) {
  struct Case {
    const char* bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"\x1b[", {Scan(26)}},  // Alt+[
      {"\x1bO", {Scan(24)}},  // Alt+O
      {"\x1b[1;", {}},
      {"\x1b[[", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes + 1);
    KeyDecoder decoder;
    decoder.Feed(c.bytes);
    ASSERT_TRUE(decoder.Pending());
    decoder.Expire();
    EXPECT_FALSE(decoder.Pending());
    decoder.Feed("a");
    std::vector<Key> expected = c.keys;
    expected.push_back(Char('a'));
    EXPECT_EQ(Drain(decoder), expected);
  }
}

TEST(KeyDecoderInterrupt, CtrlCIsCountedAndNeverAKey) {
  KeyDecoder decoder;
  decoder.Feed(
      "a\x03"
      "b\x03");
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{Char('a'), Char('b')}));
  EXPECT_EQ(decoder.TakeInterrupts(), 2);
  EXPECT_EQ(decoder.TakeInterrupts(), 0);
}

TEST(KeyDecoderInterrupt, CtrlCAfterEscStillInterrupts) {
  KeyDecoder decoder;
  decoder.Feed("\x1b\x03");
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Char(27)});
  EXPECT_EQ(decoder.TakeInterrupts(), 1);
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderCount, CountsDecodedKeysWhetherTakenOrDropped) {
  KeyDecoder decoder;
  decoder.Feed("ab\x03\xE2\x82\xAC");  // two keys, an interrupt, a character not in the code page
  EXPECT_EQ(decoder.Decoded(), 2u);
  decoder.Take();
  decoder.DropKeys();
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("\x1b[A");
  EXPECT_EQ(decoder.Decoded(), 3u);
}

TEST(CodePage437, EveryCharacterSurvivesTheRoundTrip) {
  for (int c = 0x20; c <= 0xFF; ++c) {
    if (c == 0x7F) continue;
    bool ok = false;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c)), ok), c) << c;
    EXPECT_TRUE(ok) << c;
  }
}

TEST(CodePage437, GlyphsAreDistinct) {
  std::set<char32_t> seen;
  for (int c = 1; c <= 0xFF; ++c) {
    EXPECT_TRUE(seen.insert(Cp437ToUnicode(static_cast<uint8_t>(c))).second) << c;
  }
}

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

TEST(CodePage437, CharactersItLacksAreRefused) {
  for (char32_t c : {U'\u20AC', U'\u00C0', U'\U0001F600', U'\u263A', U'\u2302', char32_t{3},
                     char32_t{0x7F}, char32_t{0x110000}}) {
    bool ok = true;
    EXPECT_EQ(UnicodeToCp437(c, ok), 0) << uint32_t(c);
    EXPECT_FALSE(ok) << uint32_t(c);
  }
}

struct StyleCase {
  uint8_t fg, bg;
  int colors;
  TerminalStyle style;
};

constexpr int kBlack = 0, kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kMagenta = 5, kCyan = 6,
              kWhite = 7, kBright = 8;

TEST(TerminalColors, IbmPaletteMapsToCursesColors) {
  const StyleCase cases[] = {
      // IBM order is not the ANSI order.
      {0, 1, 256, {kBlack, kBlue}},
      {1, 0, 256, {kBlue, kBlack}},
      {2, 1, 256, {kGreen, kBlue}},
      {3, 1, 256, {kCyan, kBlue}},
      {4, 1, 256, {kRed, kBlue}},
      {5, 1, 256, {kMagenta, kBlue}},
      {6, 1, 256, {kYellow, kBlue}},  // brown is dark yellow
      {7, 1, 256, {kWhite, kBlue}},
      // Bright foregrounds: colours 8-15 where the terminal has them, bold otherwise.
      {8, 1, 16, {kBlack + kBright, kBlue}},
      {12, 1, 256, {kRed + kBright, kBlue}},
      {14, 1, 256, {kYellow + kBright, kBlue}},
      {15, 1, 256, {kWhite + kBright, kBlue}},
      {15, 1, 8, {kWhite, kBlue, true}},
      {9, 1, 8, {kBlue, kBlue, true}},
      // Foreground 16 and above blinks.
      {30, 1, 256, {kYellow + kBright, kBlue, false, true}},
      {20, 1, 256, {kRed, kBlue, false, true}},
      {31, 1, 8, {kWhite, kBlue, true, true}},
      // Backgrounds in IBM order too.
      {15, 2, 256, {kWhite + kBright, kGreen}},
      {15, 3, 256, {kWhite + kBright, kCyan}},
      {15, 4, 256, {kWhite + kBright, kRed}},
      {15, 6, 256, {kWhite + kBright, kYellow}},
      {15, 7, 256, {kWhite + kBright, kWhite}},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.fg) << " on " << int(c.bg) << ", " << c.colors);
    const TerminalStyle style = StyleForCell(c.fg, c.bg, c.colors);
    EXPECT_EQ(style.foreground, c.style.foreground);
    EXPECT_EQ(style.background, c.style.background);
    EXPECT_EQ(style.bold, c.style.bold);
    EXPECT_EQ(style.blink, c.style.blink);
  }
}

TEST(TerminalColors, PairsAreHandedOutOnceAndNeverPairZero) {
  ColorPairs pairs(256);
  std::set<int> seen;
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      bool fresh = false;
      const int pair = pairs.Pair(fg, bg, fresh);
      EXPECT_TRUE(fresh);
      EXPECT_GE(pair, 1);
      EXPECT_TRUE(seen.insert(pair).second);
      EXPECT_EQ(pairs.Pair(fg, bg, fresh), pair);
      EXPECT_FALSE(fresh);
    }
  }
}

TEST(TerminalColors, RunningOutOfPairsReusesPairOne) {
  ColorPairs pairs(3);  // pairs 1 and 2 usable
  bool fresh = false;
  EXPECT_EQ(pairs.Pair(kWhite, kBlue, fresh), 1);
  EXPECT_EQ(pairs.Pair(kRed, kBlue, fresh), 2);
  EXPECT_EQ(pairs.Pair(kGreen, kBlue, fresh), 1);
  EXPECT_FALSE(fresh);
  EXPECT_EQ(pairs.Pair(kRed, kBlue, fresh), 2);
}

}  // namespace
}  // namespace platform
