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

#include "recording/recording_file.hpp"
#include "sealed_again.hpp"

namespace {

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
