// Code page 437 on terminals: as Unicode, through a terminal's line-drawing
// set, or as ASCII stand-ins; and which of these the locale calls for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/terminal.hpp"

namespace platform {

// Code page 437 for typed characters: the printable ASCII range and the 128
// upper characters. Anything else (the control-code glyphs included, so that
// a typed smiley never becomes Ctrl+A) gives 0 and ok = false.
uint8_t UnicodeToCp437(char32_t c, bool& ok);
// The Unicode character drawn for a code page 437 code; the codes 1 to 31
// and 127 give their glyphs, 0 gives a blank.
char32_t Cp437ToUnicode(uint8_t c);
// Appends that Unicode character in UTF-8.
void AppendCp437AsUtf8(std::string& out, uint8_t c);

// The letters that can stand for a box or block character in the VT100
// line-drawing set, best first ("q" for both single and double horizontal
// lines, "0a" for the full block: the solid block, else the checker board);
// empty for a character the set has no form for.
std::string_view LineDrawingLetters(uint8_t c);
// A printable ASCII character that comes close: itself for ASCII, '=' for
// the double rule, '-' and '|' for lines, '+' for corners and crossings, '#'
// for blocks, letters without their accents.
char AsciiStandIn(uint8_t c);

// The choice kAutomatic makes. loadedLocale is the name of the character-type
// locale in effect ("C" when none was chosen or the one asked for is not
// installed), codeset its character set, requestedLocale the locale that the
// environment asks for (LC_ALL, else LC_CTYPE, else LANG; empty when none).
Charset AutomaticCharset(std::string_view loadedLocale, std::string_view codeset,
                         std::string_view requestedLocale);

}  // namespace platform
