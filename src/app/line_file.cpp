#include "app/line_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace app {

LineFile::LineFile(int fd) : fd_(fd) {}

LineFile::~LineFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineFile::Write(std::string_view lines, bool durable) {
  if (failed_) return false;
  std::string_view left = lines;
  while (!left.empty()) {
    const ssize_t written = ::write(fd_, left.data(), left.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    left.remove_prefix(static_cast<std::size_t>(written));
  }
  if (left.empty() && (!durable || ::fdatasync(fd_) == 0)) return true;
  failed_ = true;
  // The part of the line that did reach the file is the last thing in it
  // (the file is written at its end), and a reader would take it for a line
  // of its own: it goes.
  const std::size_t partial = lines.size() - left.size();
  struct stat status {};
  if (partial > 0 && ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_size >= static_cast<off_t>(partial))
    static_cast<void>(::ftruncate(fd_, status.st_size - static_cast<off_t>(partial)));
  return false;
}

}  // namespace app
