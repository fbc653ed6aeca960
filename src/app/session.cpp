#include "app/session.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace app {

namespace {

// No recording of a game comes near this; anything larger is refused.
constexpr long kMaxRecordingBytes = 64L << 20;

std::string Quote(const std::string& path) {
  return "'" + path + "'";
}

std::string ReadRecordingFile(const std::string& path, std::string& text) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return "cannot read the recording " + Quote(path) + ": " + std::strerror(errno);
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
    return "cannot read the recording " + Quote(path) + ": it is not a file";
  if (info.st_size > kMaxRecordingBytes)
    return "cannot read the recording " + Quote(path) + ": it is too large";
  text.resize(static_cast<size_t>(info.st_size));
  const size_t read = std::fread(text.data(), 1, text.size(), file.get());
  if (std::ferror(file.get()))
    return "cannot read the recording " + Quote(path) + ": " + std::strerror(errno);
  text.resize(read);
  return {};
}

std::string OpenReplay(const std::string& path, Session& session) {
  std::string text;
  if (std::string error = ReadRecordingFile(path, text); !error.empty()) return error;
  platform::RecordingRead read = platform::ReadRecording(text);
  if (!read.recording) return "cannot replay " + Quote(path) + ": " + read.error;
  if (read.recording->header.program != IH_VERSION)
    return "cannot replay " + Quote(path) + ": it was recorded by version " +
           read.recording->header.program + " of the game; this is version " + IH_VERSION;
  session.replayPath = path;
  session.replay = std::move(read.recording);
  return {};
}

std::string OpenRecord(const std::string& path, Session& session) {
  // "x": the file is created here or not at all, so nothing is ever overwritten.
  session.record.reset(std::fopen(path.c_str(), "wx"));
  if (!session.record) {
    if (errno == EEXIST) return Quote(path) + " exists already; --record never replaces a file";
    return "cannot create the recording " + Quote(path) + ": " + std::strerror(errno);
  }
  session.recordPath = path;
  return {};
}

std::string OpenHistory(const std::string& path, Session& session) {
  session.history.reset(std::fopen(path.c_str(), "a"));
  if (!session.history)
    return "cannot open the history file " + Quote(path) + ": " + std::strerror(errno);
  session.historyPath = path;
  session.historyHasRows =
      std::fseek(session.history.get(), 0, SEEK_END) == 0 && std::ftell(session.history.get()) > 0;
  return {};
}

}  // namespace

Session::Session()
    : clock([] {
        return std::chrono::duration_cast<platform::Millis>(
            std::chrono::steady_clock::now().time_since_epoch());
      }) {}

std::string OpenSession(const Options& options, Session& session) {
  // The recording to play back is read first: a refused one creates nothing.
  if (options.replay)
    if (std::string error = OpenReplay(*options.replay, session); !error.empty()) return error;
  if (options.record)
    if (std::string error = OpenRecord(*options.record, session); !error.empty()) return error;
  if (options.history) {
    if (std::string error = OpenHistory(*options.history, session); !error.empty()) {
      // The recording made a moment ago is empty and belongs to no game.
      if (session.record) {
        session.record.reset();
        std::remove(session.recordPath.c_str());
      }
      return error;
    }
  }
  return {};
}

platform::LineSink LinesInto(std::FILE* file) {
  return [file](std::string_view line) {
    return std::fwrite(line.data(), 1, line.size(), file) == line.size() && std::fflush(file) == 0;
  };
}

}  // namespace app
