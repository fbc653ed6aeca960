// Fuzz target for recorded games. Any bytes are either refused by the
// recording reader or read; the same lines sealed again with good hashes
// (so that the fuzzer's changes reach the replay) are replayed as fast as
// possible into a scripted platform that types nothing. The replay must end
// by the game's end, by stopping at a difference, or by handing the game to
// the player (whose input is closed here): never a crash or a hang.
//
// Build and run (clang):
//   ./scripts/setup.sh fuzz
//   mkdir -p build-fuzz/recordings && cp tests/replays/*.rec build-fuzz/recordings/
//   build-fuzz/fuzz_recording -max_total_time=60 -max_len=32768 \
//     -artifact_prefix="$PWD/build-fuzz/" "$PWD/build-fuzz/recordings"
// (absolute paths: the target works in a directory of its own)
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/run.hpp"
#include "app/session.hpp"
#include "platform/scripted.hpp"
#include "recording/recording_file.hpp"
#include "sealed_again.hpp"

namespace {

void Replay(platform::Recording recording) {
  app::Session session;
  session.replayPath = "fuzzed";
  session.replay = std::move(recording);
  platform::ScriptedPlatform viewer;
  session.clock = [&viewer] { return viewer.now; };
  app::Options options;
  options.replay = "fuzzed";
  options.speed = 0;
  try {
    app::RunGame(viewer, options, session);
  } catch (const platform::InputClosed&) {
    // The recording ran out and the player, who types nothing, took over.
  }
  std::filesystem::remove("IHGAME.DAT");
}

}  // namespace

// Saved games the replays write and read stay in a directory of their own,
// removed at the end of the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string directory =
      (std::filesystem::temp_directory_path() / "ih-fuzz-XXXXXX").string();
  if (mkdtemp(directory.data()) == nullptr || chdir(directory.c_str()) != 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::ReadRecording(text);
  platform::RecordingRead read = platform::ReadRecording(SealedAgain(text));
  if (read.recording) Replay(std::move(*read.recording));
  return 0;
}
