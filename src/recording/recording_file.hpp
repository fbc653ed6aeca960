// The text of a recorded game: a header (format, program version, seed, the
// options that change play, the window), then one record per line for every
// key, Ctrl+C, printer question and time of day the game took, and a check
// at the start of every game, at every year's close and at its end.
//
// Every line ends with " #" and eight hex digits: a hash of the line chained
// to the hash of the line before it, so that a damaged, lost or moved line is
// found before anything is replayed. The reader takes the text as a string,
// so that any front-end can hand it one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.hpp"

namespace platform {

inline constexpr int kRecordingFormat = 2;
// Format 1 is read too: the same lines, written by builds that always showed
// the land chart after the end of a game (and took its keys).
inline constexpr int kOldestRecordingFormat = 1;

struct RecordingHeader {
  int format = kRecordingFormat;
  std::string program;     // the version of the program that recorded it
  uint32_t seed = 0;       // the first game's seed
  bool seedGiven = false;  // from --seed (a restart reuses it), not the time of day
  std::vector<std::pair<std::string, std::string>> options;  // other options that change play
  WindowSize window;
  bool operator==(const RecordingHeader&) const = default;
};

// Where a game stands: compared between a recording and its replay.
struct CheckPoint {
  int year = 0;
  long long draws = 0;    // random draws made so far
  uint64_t checksum = 0;  // of the country table and the game state
  bool operator==(const CheckPoint&) const = default;
};

enum class RecordKind {
  kKey,        // a key the game took
  kInterrupt,  // a Ctrl+C the game took
  kPrinter,    // the game asked whether the printer is ready
  kClock,      // the game asked for the time of day (a restart without --seed)
  kBegin,      // a game begins its first year (new or restored)
  kYear,       // a year has closed
  kEnd,        // the program ends
};

struct Record {
  RecordKind kind = RecordKind::kKey;
  // Key and interrupt: the time since the previous key or interrupt, and how
  // often since then the game looked and found none (keys: empty polls;
  // interrupts: interrupt checks), which fixes where it arrived.
  Millis gap{0};
  uint32_t looked = 0;
  Key key;
  bool ready = false;    // printer
  uint32_t seconds = 0;  // clock
  CheckPoint point;      // begin, year, end
  bool operator==(const Record&) const = default;
};

bool IsInput(RecordKind kind);
bool IsCheck(RecordKind kind);

// The lines of a recording, each with its end of line.
class RecordingLines {
 public:
  std::string Header(const RecordingHeader& header);
  std::string Line(const Record& record);

 private:
  std::string Seal(const std::string& body);
  uint32_t chain_ = 0;
  bool started_ = false;
};

struct Recording {
  RecordingHeader header;
  std::vector<Record> records;
  bool ended = false;     // holds the program's end
  bool cutShort = false;  // its last line was incomplete and is left out
};

struct RecordingRead {
  std::optional<Recording> recording;
  std::string error;  // why the text is refused, when it is
};

RecordingRead ReadRecording(std::string_view text);

}  // namespace platform
