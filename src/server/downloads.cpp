/*
 * Packs a named file into one binary message and unpacks it, hands on finished reports, and tells
 * when the saved game's file has changed. Decoding returns nothing for an unknown name or too many
 * bytes.
 */
#include "server/downloads.hpp"

#include <sys/stat.h>

#include "persistence/persistence.hpp"
#include "persistence/saved_game_file.hpp"

namespace server {

std::string EncodeDownload(const Download& download) {
  std::string message(1, '\0');
  message += download.name;
  message += '\n';
  message += download.bytes;
  return message;
}

std::optional<Download> DecodeDownload(std::string_view message) {
  if (message.empty() || message[0] != '\0') return std::nullopt;
  const size_t end = message.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  // For REPORT.TXT the line feed is at index 11, so ten characters are taken from index 1. Later
  // line feeds belong to the file.
  const std::string_view name = message.substr(1, end - 1);
  if (name != persistence::kSavedGameFile && name != kReportFile) return std::nullopt;
  const std::string_view bytes = message.substr(end + 1);
  if (bytes.size() > kLargestDownload) return std::nullopt;
  return Download{std::string(name), std::string(bytes)};
}

void DownloadPrinter::Finish() {
  if (!report_.empty()) deliver_(std::move(report_));
  // A moved-from string has no specified content, so it is emptied explicitly.
  report_.clear();
}

std::optional<std::string> SavedGameWatch::Changed() {
  struct stat status {};
  Stamp now;
  // A missing file leaves the size at -1, which equals the first stamp and so counts as no change.
  if (::stat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode))
    now = {status.st_ino, status.st_size,
           static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
  if (now == last_) return std::nullopt;
  last_ = now;
  if (now.size < 0) return std::nullopt;
  std::string bytes;
  if (persistence::ReadWholeFile(path_.c_str(), kLargestDownload, bytes) !=
      persistence::FileRead::kRead)
    return std::nullopt;
  return bytes;
}

}  // namespace server
