/*
 * Turns a recording into text and reads it back. On the way out, each body of words is hashed onto
 * the chain and gets its seal and newline. On the way in, every line has its seal checked before
 * its words are parsed, first by the header reader until the window line, then as records. Both
 * directions rely on the same word order, number spelling and chain start, so a change to one
 * needs the matching change in the other.
 */
#include "recording/recording_file.hpp"

#include <charconv>
#include <cstdio>
#include <limits>

namespace platform {

namespace {

constexpr std::string_view kMagic = "imperial-helm recording";
constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;
// The hash at the end of a line: " #" and eight hex digits.
constexpr size_t kSealLength = 10;
// Longer gaps are not a game someone played (about eleven days).
constexpr long long kLongestGap = 1000000000;
constexpr int kLongestYear = std::numeric_limits<int16_t>::max();

// Takes the state so far, so hashing one body and then the next gives the same result as hashing
// both joined; that is what chains the lines. Seals and newlines are not hashed. The cast matters
// where char is signed: a byte above 127 would otherwise flip the upper bits of the state too.
uint32_t Fnv1a(uint32_t state, std::string_view bytes) {
  for (char c : bytes) {
    state ^= static_cast<unsigned char>(c);
    state *= kFnvPrime;
  }
  return state;
}

// Lowercase and padded with zeros on the left; digits is a minimum width. The buffer holds the 16
// digits of the largest value and the terminating null.
std::string Hex(uint64_t value, int digits) {
  char text[17];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

std::string PointText(const CheckPoint& point) {
  return std::to_string(point.year) + " " + std::to_string(point.draws) + " " +
         Hex(point.checksum, 16);
}

const char* CheckName(RecordKind kind) {
  switch (kind) {
    case RecordKind::kBegin:
      return "begin";
    case RecordKind::kYear:
      return "year";
    default:
      return "end";
  }
}

// The first word picks the branch in ParseRecord, and the rest must keep the order read there. A
// key with gap 250, 3 empty polls, code 65 and scan 0 becomes "key 250 3 65 0".
std::string Body(const Record& r) {
  switch (r.kind) {
    case RecordKind::kKey:
      return "key " + std::to_string(r.gap.count()) + " " + std::to_string(r.looked) + " " +
             std::to_string(r.key.code) + " " + std::to_string(r.key.scan);
    case RecordKind::kInterrupt:
      return "interrupt " + std::to_string(r.gap.count()) + " " + std::to_string(r.looked);
    case RecordKind::kPrinter:
      return std::string("printer ") + (r.ready ? "ready" : "busy");
    case RecordKind::kClock:
      return "clock " + std::to_string(r.seconds);
    default:
      return std::string(CheckName(r.kind)) + " " + PointText(r.point);
  }
}

// Gives at least one word, so w[0] exists even for an empty body. Two spaces in a row give an
// empty word between them, which Number refuses. The words are views into body and must not
// outlive it.
std::vector<std::string_view> Words(std::string_view body) {
  std::vector<std::string_view> words;
  size_t start = 0;
  for (;;) {
    const size_t space = body.find(' ', start);
    words.push_back(body.substr(start, space - start));
    if (space == std::string_view::npos) return words;
    start = space + 1;
  }
}

// A whole number from lowest to highest, written as the writer writes it.
template <typename T>
bool Number(std::string_view word, T lowest, T highest, T& out, int base = 10) {
  // No sign and no leading zero: one text for each number, so that a line
  // reads back only as the writer wrote it.
  if (word.empty() || word[0] == '-' || (word.size() > 1 && word[0] == '0')) return false;
  // Parsing in T itself makes 256 fail for a uint8_t instead of wrapping to 0. The end check
  // refuses trailing text such as "12x", and out is left alone on failure.
  T value{};
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (ec != std::errc() || end != word.data() + word.size() || value < lowest || value > highest)
    return false;
  out = value;
  return true;
}

bool Point(const std::vector<std::string_view>& w, CheckPoint& point) {
  if (w.size() != 4 || w[3].size() != 16) return false;
  uint64_t checksum = 0;
  const auto [end, ec] = std::from_chars(w[3].data(), w[3].data() + 16, checksum, 16);
  // Comparing with the writer's own spelling refuses uppercase digits, which from_chars accepts.
  // Number would not do here, since a checksum may need leading zeros.
  if (ec != std::errc() || end != w[3].data() + 16 || Hex(checksum, 16) != w[3]) return false;
  point.checksum = checksum;
  return Number(w[1], 0, kLongestYear, point.year) &&
         Number(w[2], 0LL, std::numeric_limits<long long>::max(), point.draws);
}

// Reads the gap and the count of empty looks that keys and interrupts share. The word count is
// tested first, so this function and then the caller can index w without going past its end.
bool Input(const std::vector<std::string_view>& w, size_t words, Record& r) {
  long long gap = 0;
  if (w.size() != words || !Number(w[1], 0LL, kLongestGap, gap) ||
      !Number(w[2], 0u, std::numeric_limits<uint32_t>::max(), r.looked))
    return false;
  r.gap = Millis(gap);
  return true;
}

std::optional<Record> ParseRecord(std::string_view body) {
  const std::vector<std::string_view> w = Words(body);
  Record r;
  const std::string_view name = w[0];
  if (name == "key") {
    r.kind = RecordKind::kKey;
    if (!Input(w, 5, r) || !Number(w[3], uint8_t{0}, uint8_t{255}, r.key.code) ||
        !Number(w[4], uint8_t{0}, uint8_t{255}, r.key.scan))
      return std::nullopt;
  } else if (name == "interrupt") {
    r.kind = RecordKind::kInterrupt;
    if (!Input(w, 3, r)) return std::nullopt;
  } else if (name == "printer") {
    r.kind = RecordKind::kPrinter;
    if (w.size() != 2 || (w[1] != "ready" && w[1] != "busy")) return std::nullopt;
    r.ready = w[1] == "ready";
  } else if (name == "clock") {
    r.kind = RecordKind::kClock;
    if (w.size() != 2 || !Number(w[1], 0u, 86400u, r.seconds)) return std::nullopt;
  } else if (name == "begin" || name == "year" || name == "end") {
    r.kind = name == "begin" ? RecordKind::kBegin
                             : (name == "year" ? RecordKind::kYear : RecordKind::kEnd);
    if (!Point(w, r.point)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return r;
}

// The header, line by line; false when a line is not what it must be there.
class HeaderReader {
 public:
  explicit HeaderReader(RecordingHeader& header) : header_(header) {}
  // True when the line belonged to the header; complete() tells when it is whole.
  bool Take(std::string_view body, std::string& error) {
    const std::vector<std::string_view> w = Words(body);
    switch (step_) {
      case 0:
        if (w.size() != 3 || body.substr(0, kMagic.size() + 1) != std::string(kMagic) + " ") {
          error = "it is not a recorded game";
          return false;
        }
        // A format that is no plain number, such as "02", gets the same message as one out of
        // range, so the text is quoted as it stands.
        if (int format = 0; !Number(w[2], 1, 1000000, format) || format < kOldestRecordingFormat ||
                            format > kRecordingFormat) {
          error = "it is in recording format " + std::string(w[2]) +
                  "; this program reads formats " + std::to_string(kOldestRecordingFormat) +
                  " to " + std::to_string(kRecordingFormat);
          return false;
        } else {
          header_.format = format;
        }
        break;
      case 1:
        if (w.size() != 2 || w[0] != "program" || w[1].empty()) return Damaged(error);
        header_.program = std::string(w[1]);
        break;
      case 2:
        if (w.size() != 3 || w[0] != "seed" || (w[2] != "given" && w[2] != "clock") ||
            !Number(w[1], 0u, std::numeric_limits<uint32_t>::max(), header_.seed))
          return Damaged(error);
        header_.seedGiven = w[2] == "given";
        break;
      // The step stays here for any number of option lines, including none, until the window line
      // completes the header.
      default:
        if (w.size() >= 3 && w[0] == "option" && !w[1].empty()) {
          // The value is cut from the body, not taken from w[2], because it may hold spaces: in
          // "option speed fast now" it starts at 6 + 5 + 2 = 13 and is "fast now".
          const size_t value = w[0].size() + w[1].size() + 2;
          header_.options.emplace_back(std::string(w[1]), std::string(body.substr(value)));
          return true;
        }
        if (w.size() != 3 || w[0] != "window" || !Number(w[1], 1, 10000, header_.window.width) ||
            !Number(w[2], 1, 10000, header_.window.height))
          return Damaged(error);
        complete_ = true;
        return true;
    }
    ++step_;
    return true;
  }
  bool complete() const { return complete_; }

 private:
  bool Damaged(std::string& error) {
    error = "its header is damaged";
    return false;
  }
  RecordingHeader& header_;
  int step_ = 0;
  bool complete_ = false;
};

}  // namespace

bool IsInput(RecordKind kind) {
  return kind == RecordKind::kKey || kind == RecordKind::kInterrupt;
}

bool IsCheck(RecordKind kind) {
  return kind == RecordKind::kBegin || kind == RecordKind::kYear || kind == RecordKind::kEnd;
}

// Each call moves the chain on, so every sealed line must be written once and in the order it was
// made. The body must hold no newline, since the reader splits there. The flag marks the first
// line, because 0 is also a possible hash.
std::string RecordingLines::Seal(const std::string& body) {
  chain_ = Fnv1a(started_ ? chain_ : kFnvOffset, body);
  started_ = true;
  return body + " #" + Hex(chain_, 8) + "\n";
}

std::string RecordingLines::Header(const RecordingHeader& h) {
  // The format the header names: this build's for every recording it makes.
  std::string text = Seal(std::string(kMagic) + " " + std::to_string(h.format));
  text += Seal("program " + h.program);
  text += Seal("seed " + std::to_string(h.seed) + (h.seedGiven ? " given" : " clock"));
  // A name must hold no space: the reader ends it at the first one and counts the rest as value.
  for (const auto& [name, value] : h.options) text += Seal("option " + name + " " + value);
  text += Seal("window " + std::to_string(h.window.width) + " " + std::to_string(h.window.height));
  return text;
}

std::string RecordingLines::Line(const Record& record) {
  return Seal(Body(record));
}

// The recording is handed out only if every complete line passes; otherwise error says why. A
// recording without an end record is accepted, with ended left false.
RecordingRead ReadRecording(std::string_view text) {
  RecordingRead read;
  Recording recording;
  HeaderReader header(recording.header);
  uint32_t chain = kFnvOffset;
  size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    const size_t end = text.find('\n', start);
    // The unfinished last line is dropped without checking its seal, and the records before it
    // stay usable.
    if (end == std::string_view::npos) {
      recording.cutShort = true;
      break;
    }
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::string where = "line " + std::to_string(number);
    // The body must have at least one character; the length test also keeps the substr positions
    // inside the line.
    if (line.size() <= kSealLength || line.substr(line.size() - kSealLength, 2) != " #") {
      read.error = number == 1 ? "it is not a recorded game" : where + " is damaged";
      return read;
    }
    const std::string_view body = line.substr(0, line.size() - kSealLength);
    chain = Fnv1a(chain, body);
    if (line.substr(line.size() - 8) != Hex(chain, 8)) {
      read.error = number == 1 ? "it is not a recorded game" : where + " is damaged";
      return read;
    }
    if (!header.complete()) {
      if (!header.Take(body, read.error)) return read;
      continue;
    }
    if (recording.ended) {
      read.error = where + " follows the end of the game";
      return read;
    }
    const std::optional<Record> record = ParseRecord(body);
    if (!record) {
      read.error = where + " is damaged";
      return read;
    }
    recording.ended = record->kind == RecordKind::kEnd;
    recording.records.push_back(*record);
  }
  // Also reached by text with no newline at all, which is reported as cut short.
  if (!header.complete()) {
    read.error = text.empty() ? "it is empty" : "it is cut short inside its header";
    return read;
  }
  read.recording = std::move(recording);
  return read;
}

}  // namespace platform
