// The decoding of the bytes a terminal sends into the game's keys.
#include "terminal/terminal_keys.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "terminal/terminal_charset.hpp"

namespace platform {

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
constexpr uint8_t kCtrlL = 12;
constexpr uint8_t kCtrlZ = 26;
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
  } else if (byte == kCtrlL) {
    ++redraws_;
  } else if (byte == kCtrlZ) {
    ++suspends_;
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
    if (uint8_t scan = AltScan(byte)) {
      PushScan(scan);
    } else {
      Push({kEscape, 0});
      Ground(byte);
    }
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
  // A byte that cannot continue the sequence ends it as a timeout would:
  // Esc and "[" or "O" alone are Alt with that key, a longer start is no key.
  if (byte == kEscape) {
    Expire();
    state_ = State::kEscape;
    return;
  }
  if (byte < 0x20 || byte >= 0x7F) {
    Expire();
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
  return std::exchange(interrupts_, 0);
}

int KeyDecoder::TakeRedrawRequests() {
  return std::exchange(redraws_, 0);
}

int KeyDecoder::TakeSuspendRequests() {
  return std::exchange(suspends_, 0);
}

void KeyDecoder::Push(Key key) {
  if (discarding_) return;
  keys_.push_back(key);
  ++decoded_;
}

void KeyDecoder::PushScan(uint8_t scan) {
  Push({0, scan});
}

}  // namespace platform
