#include "client/links_screen.hpp"

#include <algorithm>
#include <string_view>

namespace client {

namespace {

void Write(platform::Frame& frame, int row, int column, std::string_view text, uint8_t fg) {
  for (char c : text) {
    if (column > platform::kColumns) break;
    frame.at(row, column++) = {static_cast<uint8_t>(c), fg, 1};
  }
}

// "seat 2 NAME URL" -> {"NAME (seat 2)", URL}; the URL is the last word.
std::pair<std::string, std::string> Label(const std::string& line) {
  const size_t urlAt = line.rfind(' ') + 1;
  const std::string url = line.substr(urlAt);
  const std::string head = line.substr(0, urlAt == 0 ? 0 : urlAt - 1);
  if (head == "host") return {"You, the host", url};
  if (head == "spectator") return {"Spectators", url};
  if (head.rfind("seat ", 0) == 0) {
    const size_t nameAt = head.find(' ', 5);
    if (nameAt != std::string::npos)
      return {head.substr(nameAt + 1) + " (seat " + head.substr(5, nameAt - 5) + ")", url};
  }
  return {head, url};
}

}  // namespace

platform::Frame LinksScreen(const std::vector<std::string>& lines) {
  platform::Frame frame;
  for (auto& row : frame.cells) std::fill(row.begin(), row.end(), platform::Cell{' ', 7, 1});
  Write(frame, 2, 3, "The links of this game", 15);
  Write(frame, 4, 3, "Give each player the link of their country; the spectator link may be", 7);
  Write(frame, 5, 3, "shared. A seat's link is its key: send it to its player only.", 7);
  // A row for the name and one for the link while they fit; nine seats
  // and more share a row each (a long address then reads in the file).
  const bool twoRows = lines.size() <= 7;
  int row = 7;
  for (const std::string& line : lines) {
    if (row > platform::kRows - 3) break;
    const auto [label, url] = Label(line);
    Write(frame, row, 3, twoRows ? label : label.substr(0, 20), 14);
    Write(frame, twoRows ? row + 1 : row, twoRows ? 5 : 25, url, 15);
    row += twoRows ? 2 : 1;
  }
  Write(frame, platform::kRows - 1, 3, "F2 shows these links again.", 7);
  Write(frame, platform::kRows, 3, "Press any key to go back to the game.", 14);
  frame.cursorRow = platform::kRows;
  frame.cursorColumn = 1;
  return frame;
}

}  // namespace client
