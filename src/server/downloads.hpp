// What the players of an online game take home: the saved game whenever the
// host saves at the end-of-year menu, and every report the game prints. The
// server writes neither for them; each is sent to every player as a
// download, and the client keeps it (the page offers the file, the terminal
// client writes it where it runs).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace server {

inline constexpr const char* kReportFile = "REPORT.TXT";
// Far above any saved game or printed report.
inline constexpr std::size_t kLargestDownload = std::size_t{1} << 20;

struct Download {
  std::string name;  // IHGAME.DAT or REPORT.TXT
  std::string bytes;
  bool operator==(const Download&) const = default;
};

// A download travels as a binary message: a zero byte (a frame's first byte,
// the cursor's row, is never zero, so an older client skips it), the file's
// name, a line feed, then the file's bytes.
std::string EncodeDownload(const Download& download);
// Nothing unless it is a download of one of the two files, within the size.
std::optional<Download> DecodeDownload(std::string_view message);

// The printer of an online game: always ready, as a printer at one
// keyboard is; each finished report is handed on whole.
class DownloadPrinter : public platform::Printer {
 public:
  explicit DownloadPrinter(std::function<void(std::string)> deliver)
      : deliver_(std::move(deliver)) {}
  bool Ready() override {
    report_.clear();
    return true;
  }
  // The line ends a printer gets, as the terminal edition's file printer writes them.
  void WriteLine(const std::string& line) override { report_ += line + "\r\n"; }
  void Finish() override;

 private:
  std::function<void(std::string)> deliver_;
  std::string report_;
};

// The saved game the game writes on the server: a look at the file after
// every save tells whether it was written since the last look.
class SavedGameWatch {
 public:
  explicit SavedGameWatch(std::string path) : path_(std::move(path)) {}
  // The file's bytes when it was written since the last call.
  std::optional<std::string> Changed();

 private:
  struct Stamp {
    ino_t inode = 0;
    off_t size = -1;
    long long modified = 0;  // nanoseconds
    bool operator==(const Stamp&) const = default;
  };
  std::string path_;
  Stamp last_;
};

}  // namespace server
