// Fuzz target for the recording reader alone, fast enough for millions of
// runs. Any bytes are either refused or read; what is read, written again
// line by line as the recorder writes it, must read back the same, so the
// reader accepts nothing the writer could not have written. The same holds
// for the bytes with every line sealed again, which lets the fuzzer's
// changes get past the hashes into the records.
//
// Build and run (clang):
//   ./scripts/setup.sh fuzz
//   mkdir -p build-fuzz/recordings && cp tests/replays/*.rec build-fuzz/recordings/
//   build-fuzz/fuzz_recording_reader -max_total_time=60 -max_len=32768 build-fuzz/recordings
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/recording_file.hpp"

namespace {

// FNV-1a chained from line to line, as the recording writer seals its lines.
std::string SealedAgain(std::string_view text) {
  std::string sealed;
  uint32_t chain = 2166136261u;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      sealed += text.substr(start);
      break;
    }
    std::string_view body = text.substr(start, end - start);
    start = end + 1;
    if (body.size() >= 10 && body.substr(body.size() - 10, 2) == " #")
      body = body.substr(0, body.size() - 10);
    for (char c : body) {
      chain ^= static_cast<unsigned char>(c);
      chain *= 16777619u;
    }
    char hash[16];
    std::snprintf(hash, sizeof hash, " #%08x\n", chain);
    sealed += std::string(body) + hash;
  }
  return sealed;
}

void ReadsBackTheSame(std::string_view text) {
  const platform::RecordingRead read = platform::ReadRecording(text);
  if (!read.recording) {
    if (read.error.empty()) std::abort();  // a refusal always says why
    return;
  }
  const platform::Recording& recording = *read.recording;
  platform::RecordingLines lines;
  std::string written = lines.Header(recording.header);
  for (const platform::Record& record : recording.records) written += lines.Line(record);
  const platform::RecordingRead again = platform::ReadRecording(written);
  if (!again.recording || again.recording->header != recording.header ||
      again.recording->records != recording.records || again.recording->ended != recording.ended ||
      again.recording->cutShort)
    std::abort();
  // Whole lines come back byte for byte; only a cut last line is left out.
  if (!recording.cutShort && written != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadsBackTheSame(text);
  ReadsBackTheSame(SealedAgain(text));
  return 0;
}
