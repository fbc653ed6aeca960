// The server's log: one line per event on stderr, as key=value pairs after
// the time and the event's name, so that a log collector can read them and a
// person can grep them. A value with blanks, quotes or '=' is quoted; control
// characters are escaped, so a peer cannot forge a line. Tokens are never
// given to it: it logs games, roles and addresses, not links.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace server {

using LogField = std::pair<std::string_view, std::string_view>;

// The line for an event ("time=... event=NAME key=value ...") without its newline.
std::string LogLine(std::string_view event, std::initializer_list<LogField> fields);
// Writes the event's line to stderr in one write, whole among other threads' lines.
void LogEvent(std::string_view event, std::initializer_list<LogField> fields = {});

}  // namespace server
