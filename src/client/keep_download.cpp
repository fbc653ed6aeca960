/*
 * Files a download on disk by its name: the saved game is replaced whole, and other downloads go
 * line by line to the report printer.
 */
#include "client/keep_download.hpp"

#include "persistence/persistence.hpp"
#include "persistence/saved_game_file.hpp"
#include "terminal/printer.hpp"

namespace client {

std::string KeepDownload(const server::Download& download) {
  if (download.name == persistence::kSavedGameFile) {
    if (persistence::ReplaceFile(persistence::kSavedGameFile, download.bytes))
      return "The saved game is in IHGAME.DAT here.";
    return "IHGAME.DAT could not be written here: the saved game was not kept.";
  }
  const std::unique_ptr<platform::Printer> printer = platform::MakePrinter(server::kReportFile);
  if (!printer->Ready()) return "REPORT.TXT could not be written here: the report was not kept.";
  std::string_view rest = download.bytes;
  while (!rest.empty()) {
    const size_t end = rest.find("\r\n");
    printer->WriteLine(std::string(rest.substr(0, end)));
    // A last line without CR LF still counts: "a\r\nb" gives "a", then "b". The npos test matters,
    // since npos + 2 would wrap round to 1.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
  }
  printer->Finish();
  return "The report is added to REPORT.TXT here.";
}

}  // namespace client
