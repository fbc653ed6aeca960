#include "server/recorded_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/recording_file.hpp"

namespace server_testing {

std::vector<std::string> KeysAndChecks(server::GameStore& store, int64_t game, int years) {
  std::string text;
  for (const std::string& line : store.Lines(game)) text += line;
  const platform::RecordingRead read = platform::ReadRecording(text);
  EXPECT_TRUE(read.recording) << read.error;
  std::vector<std::string> kept;
  if (!read.recording) return kept;
  for (const platform::Record& r : read.recording->records) {
    if (r.kind == platform::RecordKind::kKey)
      kept.push_back("key " + std::to_string(r.key.code) + " " + std::to_string(r.key.scan));
    else if (r.kind == platform::RecordKind::kYear)
      kept.push_back("year " + std::to_string(r.point.year) + " " +
                     std::to_string(r.point.checksum));
  }
  const std::string last = "year " + std::to_string(years) + " ";
  const auto closed = std::find_if(kept.begin(), kept.end(),
                                   [&](const std::string& k) { return k.rfind(last, 0) == 0; });
  EXPECT_NE(closed, kept.end()) << "the recording stops before year " << years << " closes";
  if (closed != kept.end()) kept.erase(closed + 1, kept.end());
  return kept;
}

}  // namespace server_testing
