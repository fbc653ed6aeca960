// The pure pieces of the terminal backend: code page 437 as Unicode and the
// decoding of the bytes a terminal sends into the game's keys.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/terminal.hpp"

namespace platform {
// ---------------------------------------------------------------------------
// Code page 437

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

uint8_t UnicodeToCp437(char32_t c, bool& ok) {
  ok = true;
  if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
  for (std::size_t i = 0; i < kHighCharacters.size(); ++i) {
    if (kHighCharacters[i] == c) return static_cast<uint8_t>(0x80 + i);
  }
  ok = false;
  return 0;
}

// ---------------------------------------------------------------------------
// Key decoding

namespace {

// The PC keyboard's scan codes of a key without a character, plain and with
// Shift, Ctrl or Alt held.
struct ScanCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ScanCodes kUp{72, 72, 141, 152};
constexpr ScanCodes kDown{80, 80, 145, 160};
constexpr ScanCodes kLeft{75, 75, 115, 155};
constexpr ScanCodes kRight{77, 77, 116, 157};
constexpr ScanCodes kHome{71, 71, 119, 151};
constexpr ScanCodes kEnd{79, 79, 117, 159};
constexpr ScanCodes kPageUp{73, 73, 132, 153};
constexpr ScanCodes kPageDown{81, 81, 118, 161};
constexpr ScanCodes kInsert{82, 82, 146, 162};
constexpr ScanCodes kDelete{83, 83, 147, 163};
constexpr ScanCodes kCenter{76, 76, 143, 76};
constexpr ScanCodes kNone{0, 0, 0, 0};
constexpr uint8_t kShiftTabScan = 15;

constexpr ScanCodes FunctionKey(int n) {
  if (n == 11) return {133, 135, 137, 139};
  if (n == 12) return {134, 136, 138, 140};
  const auto i = static_cast<uint8_t>(n - 1);
  return {static_cast<uint8_t>(59 + i), static_cast<uint8_t>(84 + i), static_cast<uint8_t>(94 + i),
          static_cast<uint8_t>(104 + i)};
}

// Modifier bits of the xterm parameter "1 + bits": 1 Shift, 2 Alt, 4 Ctrl,
// 8 Meta (taken as Alt).
uint8_t WithModifiers(const ScanCodes& key, int modifierParameter) {
  const int bits = modifierParameter > 1 ? modifierParameter - 1 : 0;
  if (bits & (2 | 8)) return key.alt;
  if (bits & 4) return key.ctrl;
  if (bits & 1) return key.shift;
  return key.plain;
}

// Keys of the "CSI number ~" form (VT220 and xterm; 7 and 8 from rxvt).
ScanCodes TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(number - 11);
    case 23:
    case 24:
      return FunctionKey(number - 12);
    default:
      return kNone;
  }
}

// Keys named by the final letter of "CSI A" or "SS3 A" and their variants.
ScanCodes LetterKey(uint8_t final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'E':
      return kCenter;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(final - 'P' + 1);
    default:
      return kNone;
  }
}

// rxvt sends Shift+arrow as "CSI a".."CSI d" and Ctrl+arrow as "SS3 a"..
ScanCodes RxvtArrow(uint8_t final) {
  switch (final) {
    case 'a':
      return kUp;
    case 'b':
      return kDown;
    case 'c':
      return kRight;
    case 'd':
      return kLeft;
    default:
      return kNone;
  }
}

// The keypad in application mode sends "SS3 letter" for its characters.
char KeypadCharacter(uint8_t final) {
  if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
  switch (final) {
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    case 'X':
      return '=';
    default:
      return 0;
  }
}

// Alt held with a character key, as terminals send it: Esc, then the key.
uint8_t AltScan(uint8_t c) {
  static constexpr std::string_view kTopRow = "qwertyuiop";    // 16..25
  static constexpr std::string_view kMiddleRow = "asdfghjkl";  // 30..38
  static constexpr std::string_view kBottomRow = "zxcvbnm";    // 44..50
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  if (auto i = kTopRow.find(static_cast<char>(c)); i != std::string_view::npos)
    return static_cast<uint8_t>(16 + i);
  if (auto i = kMiddleRow.find(static_cast<char>(c)); i != std::string_view::npos)
    return static_cast<uint8_t>(30 + i);
  if (auto i = kBottomRow.find(static_cast<char>(c)); i != std::string_view::npos)
    return static_cast<uint8_t>(44 + i);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
  switch (c) {
    case '0':
      return 129;
    case '-':
      return 130;
    case '=':
      return 131;
    case '[':
      return 26;
    case ']':
      return 27;
    case ';':
      return 39;
    case '\'':
      return 40;
    case '`':
      return 41;
    case '\\':
      return 43;
    case ',':
      return 51;
    case '.':
      return 52;
    case '/':
      return 53;
    default:
      return 0;
  }
}

constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kDel = 127;

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Feed(static_cast<uint8_t>(c));
}

void KeyDecoder::Feed(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      Ground(byte);
      break;
    case State::kEscape:
      Escape(byte);
      break;
    case State::kCsi:
    case State::kSs3:
    case State::kLinuxFunction:
      Sequence(byte);
      break;
    case State::kUtf8:
      Utf8(byte);
      break;
  }
}

void KeyDecoder::Ground(uint8_t byte) {
  if (byte == kCtrlC) {
    ++interrupts_;
  } else if (byte == kEscape) {
    state_ = State::kEscape;
  } else if (byte == kDel || byte == kBackspace) {
    Push({kBackspace, 0});
  } else if (byte == 10 || byte == kEnter) {
    Push({kEnter, 0});
  } else if (byte == 0) {
    PushScan(3);  // Ctrl+Space or Ctrl+@, the PC's NUL key
  } else if (byte < 0x80) {
    Push({byte, 0});
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8Length_ = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    utf8Remaining_ = utf8Length_ - 1;
    codePoint_ = byte & (0x7F >> utf8Length_);
    state_ = State::kUtf8;
  }
  // Anything else is a stray continuation byte or cannot start UTF-8.
}

void KeyDecoder::Utf8(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    state_ = State::kGround;
    Ground(byte);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Remaining_ > 0) return;
  state_ = State::kGround;
  static constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  const bool overlong = codePoint_ < kSmallest[utf8Length_];
  const bool surrogate = codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF;
  if (overlong || surrogate || codePoint_ > 0x10FFFF) return;
  bool ok = false;
  const uint8_t code = UnicodeToCp437(codePoint_, ok);
  if (ok) Push({code, 0});
}

void KeyDecoder::Escape(uint8_t byte) {
  if (byte == '[') {
    StartSequence(State::kCsi);
  } else if (byte == 'O') {
    StartSequence(State::kSs3);
  } else if (byte == kEscape) {
    Push({kEscape, 0});  // the first Esc was a key; the second may start a sequence
  } else if (byte >= 0x20 && byte < 0x7F) {
    state_ = State::kGround;
    if (uint8_t scan = AltScan(byte)) PushScan(scan);
  } else {
    state_ = State::kGround;
    Push({kEscape, 0});
    Ground(byte);
  }
}

void KeyDecoder::StartSequence(State state) {
  state_ = state;
  bodyLength_ = 0;
  bodyOverflow_ = false;
}

void KeyDecoder::Sequence(uint8_t byte) {
  if (byte == kEscape) {
    state_ = State::kEscape;  // an unfinished sequence is dropped for the new one
    return;
  }
  if (byte < 0x20 || byte >= 0x7F) {
    state_ = State::kGround;
    Ground(byte);
    return;
  }
  if (state_ == State::kLinuxFunction) {
    state_ = State::kGround;
    if (byte >= 'A' && byte <= 'E') PushScan(FunctionKey(byte - 'A' + 1).plain);
    return;
  }
  if (state_ == State::kCsi && bodyLength_ == 0 && byte == '[') {
    state_ = State::kLinuxFunction;  // the Linux console's F1..F5: "ESC [ [ A".."E"
    return;
  }
  const bool rxvtShift = state_ == State::kCsi && byte == '$' && bodyLength_ > 0;
  if (byte < 0x40 && !rxvtShift) {
    if (bodyLength_ < body_.size()) {
      body_[bodyLength_++] = byte;
    } else {
      bodyOverflow_ = true;
    }
    return;
  }
  FinishSequence(byte);
}

void KeyDecoder::FinishSequence(uint8_t final) {
  const bool csi = state_ == State::kCsi;
  state_ = State::kGround;
  if (bodyOverflow_) return;
  // Parameters: numbers separated by ";". Anything else in the body (private
  // markers of terminal reports, intermediates, sub-parameters) marks a
  // sequence that is no key.
  std::array<int, 4> params{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < bodyLength_; ++i) {
    const uint8_t b = body_[i];
    if (b >= '0' && b <= '9') {
      if (count == 0) count = 1;
      if (count <= params.size())
        params[count - 1] = std::min(params[count - 1] * 10 + (b - '0'), 9999);
    } else if (b == ';') {
      count = (count == 0 ? 1 : count) + 1;
    } else {
      return;
    }
  }
  const int first = count >= 1 ? params[0] : 0;
  // SS3 keys carry a lone modifier as their only parameter.
  int modifierParameter = count >= 2 ? params[1] : (csi ? 1 : first);

  ScanCodes key = kNone;
  if (csi) {
    if (final == '~' || final == '$' || final == '^') {
      key = TildeKey(first);
      if (final == '$') modifierParameter = 2;
      if (final == '^') modifierParameter = 5;
    } else if (final == 'Z') {
      PushScan(kShiftTabScan);
      return;
    } else if (final >= 'a' && final <= 'd') {
      key = RxvtArrow(final);
      modifierParameter = 2;
    } else {
      key = LetterKey(final);
    }
  } else {
    if (char c = KeypadCharacter(final)) {
      Push({static_cast<uint8_t>(c), 0});
      return;
    }
    if (final == 'M') {
      Push({kEnter, 0});
      return;
    }
    if (final >= 'a' && final <= 'd') {
      key = RxvtArrow(final);
      modifierParameter = 5;
    } else {
      key = LetterKey(final);
    }
  }
  if (uint8_t scan = WithModifiers(key, modifierParameter)) PushScan(scan);
}

void KeyDecoder::Expire() {
  switch (state_) {
    case State::kEscape:
      Push({kEscape, 0});
      break;
    case State::kCsi:
    case State::kSs3:
      // Esc and "[" or "O" alone were typed with Alt.
      if (bodyLength_ == 0) PushScan(AltScan(state_ == State::kCsi ? '[' : 'o'));
      break;
    case State::kGround:
    case State::kLinuxFunction:
    case State::kUtf8:
      break;
  }
  if (state_ != State::kUtf8) state_ = State::kGround;
}

std::optional<Key> KeyDecoder::Take() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

int KeyDecoder::TakeInterrupts() {
  const int n = interrupts_;
  interrupts_ = 0;
  return n;
}

void KeyDecoder::Push(Key key) {
  keys_.push_back(key);
  ++decoded_;
}

void KeyDecoder::PushScan(uint8_t scan) {
  Push({0, scan});
}

}  // namespace platform
