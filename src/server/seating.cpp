#include "server/seating.hpp"

#include <algorithm>
#include <string_view>

namespace server {

namespace {

bool IsPlayer(const Seat& seat) {
  return seat.role == Role::kHost || seat.role == Role::kSeat;
}

void Write(platform::Frame& frame, int row, int column, std::string_view text, uint8_t fg) {
  for (char c : text) {
    if (column > platform::kColumns) break;
    frame.at(row, column++) = {static_cast<uint8_t>(c), fg, 1};
  }
}

}  // namespace

bool IsPrivateTurn(const Moment& moment) {
  return moment.phase == Phase::kTurn && !moment.computer;
}

bool MaySee(const Moment& moment, const Seat& seat) {
  if (!IsPrivateTurn(moment)) return true;
  return seat.role == Role::kSeat && seat.country == moment.country;
}

bool MayPress(const Moment& moment, const Seat& seat, platform::Key key) {
  switch (moment.phase) {
    case Phase::kSetup:
      return seat.role == Role::kHost;
    case Phase::kPublic:
      return IsPlayer(seat);
    case Phase::kTurn:
      return moment.computer ? IsPlayer(seat) : MaySee(moment, seat);
    case Phase::kMenu:
      return seat.role == Role::kHost ||
             (seat.role == Role::kSeat && key.code == platform::kEnter && key.scan == 0);
    case Phase::kOver:
      return false;
  }
  return false;
}

std::string WhyNot(const Moment& moment, const Seat& seat) {
  if (seat.role == Role::kSpectator) return "spectators watch; their keys do not count";
  switch (moment.phase) {
    case Phase::kSetup:
      return "the host is setting up the game";
    case Phase::kTurn:
      return "it is " + moment.name + "'s turn";
    case Phase::kMenu:
      return "at the end-of-year menu only Enter is yours; the rest is the host's";
    case Phase::kOver:
      return "the game is over";
    case Phase::kPublic:
      break;
  }
  return "this key does not count now";
}

platform::Frame WaitingScreen(const Moment& moment, const std::vector<std::string>& connected) {
  platform::Frame frame;
  for (auto& row : frame.cells) std::fill(row.begin(), row.end(), platform::Cell{' ', 7, 1});
  Write(frame, 2, 3, "Online game", 15);
  Write(frame, 4, 3, "Year " + std::to_string(moment.year), 14);
  Write(frame, 6, 3,
        moment.name + " is playing its turn (" + std::to_string(moment.position) + " of " +
            std::to_string(moment.countries) + " this year).",
        15);
  Write(frame, 8, 3, "Your screen comes back when the turn is over.", 7);
  Write(frame, 11, 3, "Connected:", 14);
  int row = 12;
  for (const std::string& name : connected) {
    if (row > platform::kRows - 1) break;
    Write(frame, row++, 5, name, 7);
  }
  frame.cursorRow = platform::kRows;
  frame.cursorColumn = 1;
  return frame;
}

}  // namespace server
