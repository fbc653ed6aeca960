#include "server/recorded_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "recording/recording_file.hpp"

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

std::string FirstDifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& expected) {
  size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  if (at == got.size() && at == expected.size()) return {};
  std::string text = "line " + std::to_string(at) + " of " + std::to_string(got.size()) +
                     " (expected " + std::to_string(expected.size()) + "):";
  for (size_t i = at >= 3 ? at - 3 : 0; i < at + 4; ++i)
    text += "\n  " + (i < got.size() ? got[i] : "-") + "   |   " +
            (i < expected.size() ? expected[i] : "-");
  return text;
}

}  // namespace server_testing
