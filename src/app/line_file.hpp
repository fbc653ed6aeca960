// A file the program writes line by line as the game goes: a recording, the
// history CSV, a tournament's rows. Each line goes straight to the file, with
// no buffer that a crash or a late flush could lose or complete, and the
// first line that cannot be written whole ends the writing: whatever part of
// it reached the disk is taken back, so the file stays every line before it,
// readable as it is, even once space comes back.
#pragma once

#include <string>
#include <string_view>

namespace app {

class LineFile {
 public:
  // Takes the open descriptor over.
  explicit LineFile(int fd);
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // Writes the line (or lines) whole; durable: also waits until they are on
  // the disk, so that a power cut cannot take them. False once anything
  // failed: nothing more is written.
  bool Write(std::string_view lines, bool durable = false);
  bool failed() const { return failed_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  bool failed_ = false;
};

}  // namespace app
