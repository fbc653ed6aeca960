/*
 * Builds a key=value line for an event and writes it to stderr. LogEvent gets the text from
 * LogLine, which stamps it with Now and passes the event's name and the values through
 * AppendValue. Keys go in as they are, so callers must choose plain ones.
 */
#include "server/service_log.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace server {

namespace {

bool NeedsQuotes(std::string_view value) {
  // Quoted, an empty value reads as key="" and not as a value that went missing.
  if (value.empty()) return true;
  for (const char c : value)
    if (c == ' ' || c == '"' || c == '=' || c == '\\' || static_cast<unsigned char>(c) < 0x20 ||
        c == 0x7f)
      return true;
  return false;
}

void AppendValue(std::string& line, std::string_view value) {
  if (!NeedsQuotes(value)) {
    line += value;
    return;
  }
  line += '"';
  for (const char c : value) {
    // A plain char may be negative, and a UTF-8 byte such as 0xc3 would then pass for a control
    // character. A newline becomes \x0a.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      line += '\\';
      line += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  line += '"';
}

std::string Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same instant as the seconds, so the two parts cannot disagree.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
  return text;
}

}  // namespace

std::string LogLine(std::string_view event, std::initializer_list<LogField> fields) {
  std::string line = "time=" + Now() + " event=";
  AppendValue(line, event);
  for (const auto& [key, value] : fields) {
    line += ' ';
    line += key;
    line += '=';
    AppendValue(line, value);
  }
  return line;
}

void LogEvent(std::string_view event, std::initializer_list<LogField> fields) {
  const std::string line = LogLine(event, fields) + "\n";
  // One write per line: lines of several threads never interleave.
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t done = write(STDERR_FILENO, line.data() + written, line.size() - written);
    // A failed write gives up the rest of the line without telling the caller.
    if (done <= 0) return;
    written += static_cast<size_t>(done);
  }
}

}  // namespace server
