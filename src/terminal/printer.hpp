// Where the printed year report goes, chosen with --printer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.hpp"
#include "platform/print_queue.hpp"

namespace platform {

// No destination: a printer that is never ready. A path to a parallel-port
// device: ready when its status reads 223. "lp" or "lp:QUEUE": the print
// spooler. Any other path: a text file the report is appended to.
std::unique_ptr<Printer> MakePrinter(const std::optional<std::string>& destination);

}  // namespace platform
