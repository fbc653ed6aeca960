// The recording's text: what is written reads back the same, and a text
// that is damaged, cut short or of another format is refused or read only
// as far as it is whole, never as some other game.
#include "recording/recording_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using platform::CheckPoint;
using platform::Key;
using platform::Millis;
using platform::ReadRecording;
using platform::Record;
using platform::RecordingHeader;
using platform::RecordingLines;
using platform::RecordKind;

Record Input(RecordKind kind, long long gap, uint32_t looked, Key key = {}) {
  Record r;
  r.kind = kind;
  r.gap = Millis(gap);
  r.looked = looked;
  r.key = key;
  return r;
}

Record Check(RecordKind kind, CheckPoint point) {
  Record r;
  r.kind = kind;
  r.point = point;
  return r;
}

Record Printer(bool ready) {
  Record r;
  r.kind = RecordKind::kPrinter;
  r.ready = ready;
  return r;
}

Record Clock(uint32_t seconds) {
  Record r;
  r.kind = RecordKind::kClock;
  r.seconds = seconds;
  return r;
}

RecordingHeader Header() {
  RecordingHeader h;
  h.program = "1.0.0";
  h.seed = 4294967295u;
  h.seedGiven = true;
  h.options = {{"save", "my games/one.dat"}};
  h.window = {132, 43};
  return h;
}

// One of every kind, with the largest values a record holds.
std::vector<Record> EveryKind() {
  return {Check(RecordKind::kBegin, {0, 15, 0x0123456789abcdefull}),
          Input(RecordKind::kKey, 0, 0, Key{13, 0}),
          Input(RecordKind::kKey, 1000000000, 4294967295u, Key{0, 72}),
          Input(RecordKind::kKey, 5, 1, Key{255, 255}),
          Input(RecordKind::kInterrupt, 250, 7),
          Printer(true),
          Printer(false),
          Clock(0),
          Clock(86400),
          Check(RecordKind::kYear, {32767, 9223372036854775807LL, 0xffffffffffffffffull}),
          Check(RecordKind::kEnd, {3, 1234, 0})};
}

std::string Text(const RecordingHeader& header, const std::vector<Record>& records) {
  RecordingLines lines;
  std::string text = lines.Header(header);
  for (const Record& r : records) text += lines.Line(r);
  return text;
}

std::vector<size_t> LineEnds(const std::string& text) {
  std::vector<size_t> ends;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') ends.push_back(i);
  return ends;
}

// A recording of the first format reads as that format and is written back
// byte for byte, as the reader's fuzz target checks of every file.
TEST(RecordingFile, AFirstFormatRecordingReadsAsItsFormatAndWritesBackTheSame) {
  RecordingHeader first = Header();
  first.format = 1;
  const std::string text = Text(first, EveryKind());
  EXPECT_EQ(text.rfind("imperial-helm recording 1 #", 0), 0u);
  const platform::RecordingRead read = ReadRecording(text);
  ASSERT_TRUE(read.recording) << read.error;
  EXPECT_EQ(read.recording->header.format, 1);
  EXPECT_EQ(Text(read.recording->header, read.recording->records), text);
}

TEST(RecordingFile, ReadsBackWhatWasWritten) {
  const std::string text = Text(Header(), EveryKind());
  const platform::RecordingRead read = ReadRecording(text);
  ASSERT_TRUE(read.recording) << read.error;
  EXPECT_EQ(read.recording->header, Header());
  EXPECT_EQ(read.recording->records, EveryKind());
  EXPECT_TRUE(read.recording->ended);
  EXPECT_FALSE(read.recording->cutShort);
  // A person can read it: the header, then one record a line.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "imperial-helm recording 2 #" + text.substr(text.find('#') + 1, 8));
  EXPECT_NE(text.find("\nkey 1000000000 4294967295 0 72 #"), std::string::npos);
  EXPECT_NE(text.find("\nyear 32767 9223372036854775807 ffffffffffffffff #"), std::string::npos);
}

// FNV-1a of a line on its own, as the first line of a recording is hashed.
std::string FirstLine(const std::string& body) {
  uint32_t hash = 2166136261u;
  for (char c : body) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", hash);
  return body + " #" + hex + "\n";
}

TEST(RecordingFile, RefusesWhatIsNotAWholeRecordingOfThisFormat) {
  const std::string good = Text(Header(), EveryKind());
  const std::vector<size_t> ends = LineEnds(good);
  std::vector<Record> afterTheEnd = EveryKind();
  afterTheEnd.push_back(Input(RecordKind::kKey, 10, 1, Key{13, 0}));
  struct Case {
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"", "it is empty"},
      {"IHGAME saved game\r\n1,2,3\r\n", "it is not a recorded game"},
      {FirstLine("imperial-helm recording 9"),
       "it is in recording format 9; this program reads formats 1 to 2"},
      {FirstLine("imperial-helm recording 1") + "program 1.0.0 #00000000\n", "line 2 is damaged"},
      {good.substr(0, ends[2] + 1), "it is cut short inside its header"},
      // One character of the seventh line changed.
      {good.substr(0, ends[5] + 3) + "x" + good.substr(ends[5] + 4), "line 7 is damaged"},
      // The seventh line left out: the eighth no longer follows the sixth.
      {good.substr(0, ends[5] + 1) + good.substr(ends[6] + 1), "line 7 is damaged"},
      // Two lines swapped.
      {good.substr(0, ends[5] + 1) + good.substr(ends[6] + 1, ends[7] - ends[6]) +
           good.substr(ends[5] + 1, ends[6] - ends[5]) + good.substr(ends[7] + 1),
       "line 7 is damaged"},
      {Text(Header(), afterTheEnd), "line 17 follows the end of the game"},
  };
  for (const Case& c : cases) {
    const platform::RecordingRead read = ReadRecording(c.text);
    EXPECT_FALSE(read.recording) << c.error;
    EXPECT_EQ(read.error, c.error);
  }
}

// Lines sealed with good hashes that the writer never writes: one text for
// each record, so that nothing reads as a record it was not written as.
TEST(RecordingFile, RefusesLinesTheWriterNeverWrites) {
  const std::vector<std::string> header = {"imperial-helm recording 1", "program 1.0.0",
                                           "seed 7 given", "window 80 25"};
  struct Case {
    std::vector<std::string> lines;
    const char* error;
  };
  const std::vector<Case> cases = {
      {{"imperial-helm recordings 1"}, "it is not a recorded game"},
      {{"imperial-helm recording 01"},
       "it is in recording format 01; this program reads formats 1 to 2"},
      {{header[0], header[1], "seed -0 given"}, "its header is damaged"},
      {{header[0], header[1], "seed 7 Given"}, "its header is damaged"},
      {{header[0], header[1], header[2], "window 080 25"}, "its header is damaged"},
      {{"year -0 1 0000000000000000"}, "line 5 is damaged"},
      {{"year 1 -0 0000000000000000"}, "line 5 is damaged"},
      {{"year 1 1 000000000000000A"}, "line 5 is damaged"},
      {{"key 5 1 13 0 "}, "line 5 is damaged"},
      {{"key 05 1 13 0"}, "line 5 is damaged"},
      {{"key +5 1 13 0"}, "line 5 is damaged"},
      {{"key 5 1 256 0"}, "line 5 is damaged"},
      {{"clock 86401"}, "line 5 is damaged"},
      {{"printer Ready"}, "line 5 is damaged"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> bodies = c.lines;
    if (c.lines.size() == 1 && c.lines[0].rfind("imperial-helm", 0) != 0)
      bodies.insert(bodies.begin(), header.begin(), header.end());
    std::string text;
    uint32_t hash = 2166136261u;
    for (const std::string& body : bodies) {
      for (char ch : body) {
        hash ^= static_cast<unsigned char>(ch);
        hash *= 16777619u;
      }
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08x", hash);
      text += body + " #" + hex + "\n";
    }
    const platform::RecordingRead read = ReadRecording(text);
    EXPECT_FALSE(read.recording) << c.lines.back();
    EXPECT_EQ(read.error, c.error) << c.lines.back();
  }
}

// A file cut at any byte reads as far as its last whole line, and says so.
TEST(RecordingFile, ACutFileReadsAsFarAsItsLastWholeLine) {
  const std::string text = Text(Header(), EveryKind());
  const std::vector<size_t> ends = LineEnds(text);
  const size_t headerEnd = ends[4] + 1;  // the header is five lines
  for (size_t cut = 0; cut < text.size(); ++cut) {
    const platform::RecordingRead read = ReadRecording(text.substr(0, cut));
    if (cut < headerEnd) {
      EXPECT_FALSE(read.recording) << cut;
      continue;
    }
    ASSERT_TRUE(read.recording) << cut << ": " << read.error;
    size_t whole = 0;
    while (whole + 5 < ends.size() && ends[whole + 5] < cut) ++whole;
    const std::vector<Record>& records = read.recording->records;
    ASSERT_EQ(records.size(), whole) << cut;
    EXPECT_TRUE(std::equal(records.begin(), records.end(), EveryKind().begin())) << cut;
    EXPECT_EQ(read.recording->cutShort, text[cut - 1] != '\n') << cut;
    EXPECT_FALSE(read.recording->ended) << cut;
  }
}

// Any one byte changed anywhere is found: the text is refused, or (the end
// of the last line changed) read only as far as the lines before it.
TEST(RecordingFile, AnyChangedByteIsFound) {
  const std::string text = Text(Header(), EveryKind());
  for (size_t at = 0; at < text.size(); ++at) {
    for (char replacement : {'0', '7', 'a', ' ', '\n', '#'}) {
      if (text[at] == replacement) continue;
      std::string damaged = text;
      damaged[at] = replacement;
      const platform::RecordingRead read = ReadRecording(damaged);
      if (!read.recording) continue;
      const std::vector<Record>& records = read.recording->records;
      ASSERT_LT(records.size(), EveryKind().size()) << at << " " << replacement;
      EXPECT_TRUE(std::equal(records.begin(), records.end(), EveryKind().begin()))
          << at << " " << replacement;
    }
  }
}

}  // namespace
