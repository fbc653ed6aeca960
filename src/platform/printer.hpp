// Where the printed year report goes, chosen with --printer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace platform {

// No destination: a printer that is never ready. A path to a parallel-port
// device: ready when its status reads 223. "lp" or "lp:QUEUE": the print
// spooler. Any other path: a text file the report is appended to.
std::unique_ptr<Printer> MakePrinter(const std::optional<std::string>& destination);

// A queue name that the spooler commands can take as one argument: never an
// option, never anything a shell or the spooler would read specially. (Here
// in the header, so that the options can check a name in a build without the
// printers, the web edition's.)
inline bool IsQueueName(std::string_view name) {
  if (name.empty() || name.front() == '-') return false;
  for (char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_' && c != '.' && c != '@' && c != '-') return false;
  }
  return true;
}
inline constexpr const char* kQueueNameRule =
    "letters, digits, '_', '.', '@' and '-', not beginning with '-'";

}  // namespace platform
