// Key decoding of the terminal backend, without a terminal.
#include "terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {

// Feeds bytes to a KeyDecoder and checks the keys, interrupts, redraw and suspend requests that
// come out. DecodeTable runs rows of complete input that must leave nothing pending; the single
// tests after it follow input that is split, cut off, expired or discarded. Keys leave in typing
// order through Take, while control requests are counted apart and their counts cleared when read.
// This printer shows a key as its two numbers in failure messages, and stands outside the unnamed
// namespace so that GoogleTest finds it beside Key.
void PrintTo(const Key& key, std::ostream* os) {
  *os << "{" << int(key.code) << "," << int(key.scan) << "}";
}

namespace {

Key Char(uint8_t code) {
  return {code, 0};
}
// An extended key has code 0 and is known by its scan code alone. Scan(72) is therefore the Up
// key, while Char(72) is the letter H.
Key Scan(uint8_t scan) {
  return {0, scan};
}

// Takes keys until the decoder has none ready, which empties its queue: a second call gives only
// what was decoded since. An unfinished sequence stays in the decoder and is not forced out.
std::vector<Key> Drain(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (auto key = decoder.Take()) keys.push_back(*key);
  return keys;
}

struct DecodeCase {
  const char* name;
  // A std::string and not a C string, because one row feeds a NUL byte, which would end a C string
  // before its first character.
  std::string bytes;
  std::vector<Key> keys;
};

// Names the row in failure messages, where GoogleTest would otherwise dump the raw bytes of the
// struct.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, GivesTheKeys) {
  const DecodeCase& c = GetParam();
  KeyDecoder decoder;
  decoder.Feed(c.bytes);
  EXPECT_EQ(Drain(decoder), c.keys);
  // Each row must be decided by its own bytes, without Expire. A row ending in a lone Esc would
  // fail here, since that still waits for more.
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.TakeInterrupts(), 0);
}

// The name becomes part of the test's name, so it must be unique within its group and made of
// letters, digits or underscores.
std::string CaseName(const testing::TestParamInfo<DecodeCase>& info) {
  return info.param.name;
}

// Characters arrive as UTF-8 and leave as codes of the IBM code page: C3 A9 is U+00E9, which is
// 0x82 there. Characters the page lacks give no key. The smiley has place 1 in the page, but 1 is
// also Ctrl+A, so it must give none either. Some literals are split before a "b" because a hex
// escape would take it as another digit.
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

// Each row ends in a good "a" that must survive the bad bytes before it. C0 AF would be a slash
// written in too many bytes, ED A0 80 is the surrogate U+D800, and F4 90 80 80 is U+110000, one
// past the last code point. In CutShort the "a" both ends the unfinished character and is a key
// itself.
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

// The number after the semicolon is 1 plus the modifiers: Shift 1, Alt 2, Ctrl 4. So "1;5C" is
// Ctrl+Right, 116, and "3;7~" has 7 = 1 + 2 + 4, Ctrl and Alt with Delete. The same key comes in
// several spellings, since terminals differ and also change their sequences in application mode.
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
                    DecodeCase{"Overlong", "\x1b[" + std::string(100, '1') + "Az", {Char('z')}},
                    DecodeCase{"CutByNewSequence", "\x1b[1;5\x1b[B", {Scan(80)}}),
    CaseName);

// Bytes that cannot be one key are every key they can be: none is lost.
INSTANTIATE_TEST_SUITE_P(
    NoKeyIsLost, DecodeTable,
    testing::Values(DecodeCase{"EscBeforeSpace", "\x1b z", {Char(27), Char(' '), Char('z')}},
                    DecodeCase{"EscBeforeCharacterWithoutAltKey",
                               "\x1b!\x1b\"",
                               {Char(27), Char('!'), Char(27), Char('"')}},
                    DecodeCase{"EscBracketBeforeEnter", "\x1b[\r", {Scan(26), Char(13)}},
                    DecodeCase{"EscOBeforeBackspace", "\x1bO\x7f", {Scan(24), Char(8)}},
                    DecodeCase{"EscBracketBeforeSequence", "\x1b[\x1b[A", {Scan(26), Scan(72)}},
                    DecodeCase{"EscBracketBeforeAccent", "\x1b[\xC3\xA9", {Scan(26), Char(0x82)}},
                    DecodeCase{"CtrlLIsNoKey",
                               "a\x0c"
                               "b",
                               {Char('a'), Char('b')}}),
    CaseName);

// An Esc byte may be the key or the start of a sequence, so the decoder holds it back. Expire is
// how the caller says that no more bytes are coming, and only then does it become a key.
TEST(KeyDecoderEscape, LoneEscWaitsAndBecomesTheEscKey) {
  KeyDecoder decoder;
  decoder.Feed(27);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_FALSE(decoder.HasKey());
  decoder.Expire();
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Char(27)});
}

// A read may end anywhere in a sequence, so the decoder keeps its state between calls to Feed. The
// pieces join to "ESC [1;5C", one Ctrl+Right.
TEST(KeyDecoderEscape, SequenceSplitAcrossReadsStillDecodes) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  decoder.Feed("[1;");
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("5C");
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Scan(116)});
}

// No sequence starts with two Escs, so the second one proves the first was the key. The second
// then waits in its turn, and "[A" makes it Up.
TEST(KeyDecoderEscape, SecondEscEndsTheFirst) {
  KeyDecoder decoder;
  decoder.Feed("\x1b\x1b");
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Char(27)});
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("[A");
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Scan(72)});
}

// After only "ESC [" or "ESC O" the bytes can still be an Alt key, with 26 and 24 as the scan
// codes of those keys. Once more of the sequence has come, it can no longer be one and is dropped
// without a key.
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
    // Skips the Esc byte, which would otherwise go raw into the output of the test.
    SCOPED_TRACE(c.bytes + 1);
    KeyDecoder decoder;
    decoder.Feed(c.bytes);
    ASSERT_TRUE(decoder.Pending());
    decoder.Expire();
    EXPECT_FALSE(decoder.Pending());
    // A letter now must be typed as itself. If Expire had left the decoder inside the sequence,
    // the "a" would be taken as its final byte and lost.
    decoder.Feed("a");
    std::vector<Key> expected = c.keys;
    expected.push_back(Char('a'));
    EXPECT_EQ(Drain(decoder), expected);
  }
}

TEST(KeyDecoderInterrupt, CtrlCIsCountedAndNeverAKey) {
  KeyDecoder decoder;
  // Split because "\x03b" would be read as a single hex escape.
  decoder.Feed(
      "a\x03"
      "b\x03");
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{Char('a'), Char('b')}));
  EXPECT_EQ(decoder.TakeInterrupts(), 2);
  // Reading the count clears it, so that one Ctrl+C is not acted on twice.
  EXPECT_EQ(decoder.TakeInterrupts(), 0);
}

TEST(KeyDecoderRedraw, CtrlLIsCountedAsARedrawRequest) {
  KeyDecoder decoder;
  // The second Ctrl+L cuts off an unfinished "ESC [". It is still counted, and the cut bytes
  // become Alt+[, scan code 26.
  decoder.Feed("\x0c\x1b[\x0c");
  EXPECT_EQ(decoder.TakeRedrawRequests(), 2);
  EXPECT_EQ(decoder.TakeRedrawRequests(), 0);
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Scan(26)});
}

// Ctrl+Z suspends the game as the terminal's own key would; it is never a
// key (the game's code 26) for a prompt.
TEST(KeyDecoderSuspend, CtrlZIsCountedAsASuspendRequest) {
  // The second Ctrl+Z cuts off an "ESC [", which becomes Alt+[. The 26 expected below is the scan
  // code of that key, not the character code 26 of Ctrl+Z.
  KeyDecoder decoder;
  decoder.Feed("a\x1a\x1b[\x1a");
  EXPECT_EQ(decoder.TakeSuspendRequests(), 2);
  EXPECT_EQ(decoder.TakeSuspendRequests(), 0);
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{Char('a'), Scan(26)}));
}

// Ctrl+C settles a waiting Esc at once: the Esc comes out as a key without Expire, and the
// interrupt is counted.
TEST(KeyDecoderInterrupt, CtrlCAfterEscStillInterrupts) {
  KeyDecoder decoder;
  decoder.Feed("\x1b\x03");
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Char(27)});
  EXPECT_EQ(decoder.TakeInterrupts(), 1);
  EXPECT_FALSE(decoder.Pending());
}

// Decoded is a running total, not the length of the queue: "a" and "b" make 2, taking one leaves
// it at 2, and Up makes 3.
TEST(KeyDecoderCount, CountsQueuedKeysWhetherTakenOrNot) {
  KeyDecoder decoder;
  decoder.Feed("ab\x03\xE2\x82\xAC");  // two keys, an interrupt, a character not in the code page
  EXPECT_EQ(decoder.Decoded(), 2u);
  decoder.Take();
  decoder.Feed("\x1b[A");
  EXPECT_EQ(decoder.Decoded(), 3u);
}

// The window was too small for a while: keys typed then are for no prompt,
// but keys typed before it, and Ctrl+C and Ctrl+L, still count.
TEST(KeyDecoderCount, DiscardingDropsOnlyTheKeysTypedMeanwhile) {
  // The Esc fed before discarding begins is still waiting. "[A" completes it to Up while keys are
  // being discarded, so Up is dropped along with "b", and Decoded counts only "a" and "c".
  KeyDecoder decoder;
  decoder.Feed("a\x1b");
  decoder.SetDiscarding(true);
  decoder.Feed("[Ab\x03\x0c");
  decoder.SetDiscarding(false);
  decoder.Feed("c");
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{Char('a'), Char('c')}));
  EXPECT_EQ(decoder.Decoded(), 2u);
  EXPECT_EQ(decoder.TakeInterrupts(), 1);
  EXPECT_EQ(decoder.TakeRedrawRequests(), 1);
}

}  // namespace
}  // namespace platform
