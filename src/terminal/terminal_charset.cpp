// Code page 437 as Unicode, as VT100 line drawing and as ASCII stand-ins.
#include "terminal/terminal_charset.hpp"

#include <array>
#include <cctype>
#include <string>

namespace platform {

namespace {

// The glyphs of codes 0 to 31 and 127, which the screen can show although
// they are control codes when typed or printed.
constexpr std::array<char16_t, 32> kLowGlyphs = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC'};
constexpr char16_t kHouse = u'\u2302';

constexpr std::array<char16_t, 128> kHighCharacters = {
    // 0x80
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    // 0x90
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    // 0xA0
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    // 0xB0
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    // 0xC0
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    // 0xD0
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    // 0xE0
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    // 0xF0
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0'};

}  // namespace

char32_t Cp437ToUnicode(uint8_t c) {
  if (c < 0x20) return kLowGlyphs[c];
  if (c < 0x7F) return c;
  if (c == 0x7F) return kHouse;
  return kHighCharacters[c - 0x80];
}

void AppendCp437AsUtf8(std::string& out, uint8_t c) {
  const char32_t u = Cp437ToUnicode(c);
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

uint8_t UnicodeToCp437(char32_t c, bool& ok) {
  ok = true;
  if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
  for (std::size_t i = 0; i < kHighCharacters.size(); ++i) {
    if (kHighCharacters[i] == c) return static_cast<uint8_t>(0x80 + i);
  }
  ok = false;
  return 0;
}

namespace {

// Stand-ins for the codes 0 to 31 (their glyphs) and 127.
constexpr std::string_view kLowStandIns = " oo****oooo*****><|!PS-|^v><L-^v";
constexpr char kHouseStandIn = '^';

// Stand-ins for the upper 128 characters, in code order.
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAA"   // 0x80
    "EaAooouuyOUcLYPf"   // 0x90
    "aiounNao?--//!<>"   // 0xA0
    ".:#|++++++|+++++"   // 0xB0 shades, single and double lines
    "++++-++++++++=++"   // 0xC0
    "+++++++++++#####"   // 0xD0 corners, the full block and the half blocks
    "aBGpSsutFOOd8fen"   // 0xE0
    "=+><()/~o..vn2# ";  // 0xF0

// VT100 line-drawing letters for 0xB0 to 0xDA: shades as the checker board,
// double lines as single ones.
constexpr std::string_view kLineDrawing =
    "aaaxuuukkuxkjjjk"  // 0xB0
    "mvwtqnttmlvwtqnv"  // 0xC0
    "vwwmmllnnjl";      // 0xD0 to 0xDA
constexpr uint8_t kFullBlock = 0xDB;

static_assert(kLowStandIns.size() == 32 && kHighStandIns.size() == 128);

bool NamesUtf8(std::string_view codeset) {
  std::string plain;
  for (char c : codeset) {
    if (c != '-' && c != '_')
      plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return plain == "utf8";
}

// The character set in a locale name such as "en_US.ISO-8859-1@euro".
std::string_view CodesetOfName(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  name.remove_prefix(dot + 1);
  return name.substr(0, name.find('@'));
}

bool IsPlainLocale(std::string_view name) {
  return name == "C" || name == "POSIX";
}

}  // namespace

std::string_view LineDrawingLetters(uint8_t c) {
  // The solid block is not in every terminal's set; the checker board comes close.
  if (c == kFullBlock) return "0a";
  if (c < 0xB0 || c >= 0xB0 + kLineDrawing.size()) return {};
  return kLineDrawing.substr(c - 0xB0, 1);
}

char AsciiStandIn(uint8_t c) {
  if (c < 0x20) return kLowStandIns[c];
  if (c < 0x7F) return static_cast<char>(c);
  if (c == 0x7F) return kHouseStandIn;
  return kHighStandIns[c - 0x80];
}

Charset AutomaticCharset(std::string_view loadedLocale, std::string_view codeset,
                         std::string_view requestedLocale) {
  if (!IsPlainLocale(loadedLocale))
    return NamesUtf8(codeset) ? Charset::kUtf8 : Charset::kLineDrawing;
  // No locale chosen: most such terminals are UTF-8.
  if (requestedLocale.empty() || IsPlainLocale(requestedLocale)) return Charset::kUtf8;
  // The locale asked for is not installed; its name still tells the
  // terminal's character set.
  return NamesUtf8(CodesetOfName(requestedLocale)) ? Charset::kUtf8 : Charset::kLineDrawing;
}

}  // namespace platform
