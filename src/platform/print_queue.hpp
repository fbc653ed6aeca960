// The print spooler's queue names that --printer takes ("lp:QUEUE").
#pragma once

#include <string_view>

namespace platform {

// A queue name that the spooler commands can take as one argument: never an
// option, never anything a shell or the spooler would read specially. (Here
// below the printers, so that the options can check a name in a build
// without them, the web edition's.)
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
