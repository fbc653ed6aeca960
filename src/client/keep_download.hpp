// Where the terminal client keeps what an online game gives its players: in
// the folder it runs in, as the terminal edition writes its own files.
#pragma once

#include <string>

#include "server/downloads.hpp"

namespace client {

// The saved game replaces IHGAME.DAT only once the new one is whole on disk;
// a report is appended to REPORT.TXT, as the terminal edition's printer
// appends it. Returns the line for the bottom row: what was written, or why not.
std::string KeepDownload(const server::Download& download);

}  // namespace client
