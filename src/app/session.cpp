/*
 * Turns the file options into open files held by a Session, or into one line of text saying why
 * one was refused. OpenSession compares the named places first, then reads the replay, creates the
 * recording and opens the history, stopping at the first refusal. Throughout, an empty string
 * means success. Each opener fills in its part of the Session only after its own checks have
 * passed, and RunGame later takes the files and paths from there.
 */
#include "app/session.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "app/file_checks.hpp"
#include "history/history.hpp"
#include "persistence/persistence.hpp"

namespace app {

namespace {

// No recording of a game comes near this; anything larger is refused.
constexpr long kMaxRecordingBytes = 64L << 20;

std::string Quote(const std::string& path) {
  return "'" + path + "'";
}

std::string ReadRecordingFile(const std::string& path, std::string& text) {
  std::string error;
  const int fd = OpenRegularForReading(path, error);
  if (fd < 0) return "cannot read the recording " + Quote(path) + ": " + error;
  LineFile file(fd);  // closes it
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return "cannot read the recording " + Quote(path) + ": " + std::strerror(errno);
  // Checked before the buffer is sized, so the limit also bounds the memory taken; a file of
  // exactly 67108864 bytes still passes.
  if (info.st_size > kMaxRecordingBytes)
    return "cannot read the recording " + Quote(path) + ": it is too large";
  text.resize(static_cast<size_t>(info.st_size));
  size_t got = 0;
  // One read may return less than was asked for, so each goes on from what is already there. A
  // signal only repeats the read, and a count of 0 means the file ended before the size fstat
  // gave.
  while (got < text.size()) {
    const ssize_t count = ::read(fd, text.data() + got, text.size() - got);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return "cannot read the recording " + Quote(path) + ": " + std::strerror(errno);
    if (count == 0) break;
    got += static_cast<size_t>(count);
  }
  // Drops the zero bytes never filled: if 1000 bytes were expected and 600 came, the text is 600
  // long.
  text.resize(got);
  return {};
}

std::string OpenReplay(const std::string& path, Session& session) {
  std::string text;
  if (std::string error = ReadRecordingFile(path, text); !error.empty()) return error;
  platform::RecordingRead read = platform::ReadRecording(text);
  if (!read.recording) return "cannot replay " + Quote(path) + ": " + read.error;
  // The versions must match exactly, so a recording from an older or a newer one is refused alike.
  if (read.recording->header.program != IH_VERSION)
    return "cannot replay " + Quote(path) + ": it was recorded by version " +
           read.recording->header.program + " of the game; this is version " + IH_VERSION;
  session.replayPath = path;
  session.replay = std::move(read.recording);
  return {};
}

std::string OpenRecord(const std::string& path, Session& session) {
  // Created here or not at all, so nothing is ever overwritten.
  const int fd = CreateNewFile(path);
  if (fd < 0) {
    if (errno == EEXIST) return Quote(path) + " exists already; --record never replaces a file";
    return "cannot create the recording " + Quote(path) + ": " + std::strerror(errno);
  }
  session.record = std::make_unique<LineFile>(fd);
  // Kept beside the file because OpenSession needs the path to remove the recording again, and
  // RunGame names it in its messages.
  session.recordPath = path;
  return {};
}

// Rows are only ever added to a history file of this game: one that begins
// with the header row and ends with a whole row.
std::string CheckHistoryText(int fd, off_t size) {
  const std::string header = history::CsvHeader();
  std::string start(header.size(), '\0');
  // Reads at a given offset, leaving the file position alone. A file shorter than the header gives
  // a short count and is refused too.
  const ssize_t got = ::pread(fd, start.data(), start.size(), 0);
  if (got != static_cast<ssize_t>(start.size()) || start != header)
    return "its first line is not this game's history header; name a new file";
  char last = '\0';
  // Needs a size above 0, which the caller ensures. Without the final newline, the next row added
  // would run on from the cut one.
  if (::pread(fd, &last, 1, size - 1) != 1 || last != '\n') return "its last row is cut short";
  return {};
}

std::string OpenHistory(const std::string& path, Session& session) {
  std::string error;
  const int fd = OpenRegularForAdding(path, error);
  if (fd < 0) return "cannot open the history file " + Quote(path) + ": " + error;
  // Owned from here on, so the early returns below close the descriptor.
  auto file = std::make_unique<LineFile>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return "cannot open the history file " + Quote(path) + ": " + std::strerror(errno);
  // An empty file has no header to compare and is accepted as a new one.
  if (info.st_size > 0)
    if (std::string problem = CheckHistoryText(fd, info.st_size); !problem.empty())
      return "cannot add to the history file " + Quote(path) + ": " + problem;
  session.history = std::move(file);
  session.historyPath = path;
  session.historyHasRows = info.st_size > 0;
  return {};
}

// Every check that needs nothing opened: a refusal here leaves nothing behind.
std::string CheckPlaces(const Options& options) {
  std::vector<NamedFile> files;
  if (options.replay) files.push_back({"--replay", *options.replay});
  if (options.record) files.push_back({"--record", *options.record});
  if (options.history) files.push_back({"--history", *options.history});
  // Listed even without --save, under its default name, so that another option naming that same
  // file is noticed.
  const NamedFile saved{options.save ? "--save" : "the saved game",
                        options.save.value_or(persistence::kSavedGameFile)};
  files.push_back(saved);
  if (options.save)
    if (std::string error = CheckReplacedFile(saved); !error.empty()) return error;
  // A destination that is not a file has no place to compare and stays out of the list.
  if (options.printer && IsPrinterFile(*options.printer)) {
    if (std::string error = CheckPrinterFile(*options.printer); !error.empty()) return error;
    files.push_back({"--printer", *options.printer});
  }
  return SameFileProblem(files);
}

}  // namespace

Session::Session()
    : clock([] {
        // The steady clock never goes back when the system time is changed; its starting point is
        // arbitrary, so only differences between readings mean anything.
        return std::chrono::duration_cast<platform::Millis>(
            std::chrono::steady_clock::now().time_since_epoch());
      }) {}

std::string OpenSession(const Options& options, Session& session) {
  if (std::string error = CheckPlaces(options); !error.empty()) return error;
  // The recording to play back is read first: a refused one creates nothing.
  if (options.replay)
    if (std::string error = OpenReplay(*options.replay, session); !error.empty()) return error;
  if (options.record)
    if (std::string error = OpenRecord(*options.record, session); !error.empty()) return error;
  if (options.history) {
    if (std::string error = OpenHistory(*options.history, session); !error.empty()) {
      // The recording made a moment ago is empty and belongs to no game.
      if (session.record) {
        // Closed first, then removed by its path. Otherwise the same command, given again with a
        // good history file, would be refused because the recording exists already.
        session.record.reset();
        ::unlink(session.recordPath.c_str());
      }
      return error;
    }
  }
  return {};
}

// The sink holds a reference, so the LineFile must outlive it.
platform::LineSink LinesInto(LineFile& file) {
  return [&file](std::string_view line, bool durable) { return file.Write(line, durable); };
}

}  // namespace app
