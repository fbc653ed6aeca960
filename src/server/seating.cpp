/*
 * Decides which seat sees a moment's screens and whose keys count, and draws the screen shown to
 * those who wait. The answers rest only on the Moment and Seat passed in; nothing is kept between
 * calls. MayPress asks MaySee about a human country's turn, so sight and answer go together there,
 * and WhyNot words the refusal by the same phases.
 */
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
    // Columns count from 1, so kColumns itself is still written; longer text is cut off, not
    // wrapped.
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
  // In a private turn even the host is refused: only a kSeat of the very country whose turn it is
  // passes.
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
      // A kSeat passes only with kEnter and scan 0; the same code with another scan is refused.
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
      // Only spectators are refused in a public phase, and they were answered above, so the
      // general words suffice.
      break;
  }
  return "this key does not count now";
}

std::string SayDuration(std::chrono::seconds time) {
  const auto count = [](int64_t n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
  };
  // Each unit is cut down, not rounded: 3,700 seconds give 61 minutes, 1 hour and 0 days, said as
  // "1 hour 1 minute".
  const int64_t minutes = time.count() / 60, hours = minutes / 60, days = hours / 24;
  if (minutes == 0) return "less than a minute";
  if (hours == 0) return count(minutes, "minute");
  if (days == 0)
    return count(hours, "hour") + (minutes % 60 == 0 ? "" : " " + count(minutes % 60, "minute"));
  return count(days, "day") + (hours % 24 == 0 ? "" : " " + count(hours % 24, "hour"));
}

platform::Frame WaitingScreen(const Moment& moment, const WaitingFacts& facts) {
  platform::Frame frame;
  for (auto& row : frame.cells) std::fill(row.begin(), row.end(), platform::Cell{' ', 7, 1});
  Write(frame, 2, 3, "Online game", 15);
  Write(frame, 4, 3, "Year " + std::to_string(moment.year), 14);
  Write(frame, 6, 3,
        moment.name + " is playing its turn (" + std::to_string(moment.position) + " of " +
            std::to_string(moment.countries) + " this year).",
        15);
  Write(frame, 7, 3, "Its prompt has waited " + SayDuration(facts.waited) + ".", 7);
  if (facts.turnLimit.count() > 0)
    Write(frame, 8, 3,
          "After " + SayDuration(facts.turnLimit) + " without a key, the game presses Enter.", 7);
  Write(frame, 10, 3, "Your screen comes back when the turn is over.", 7);
  Write(frame, 12, 3, "Connected:", 14);
  int row = 13;
  for (const std::string& name : facts.connected) {
    // The list stops one row short of the bottom, where the cursor is parked below.
    if (row > platform::kRows - 1) break;
    Write(frame, row++, 5, name, 7);
  }
  frame.cursorRow = platform::kRows;
  frame.cursorColumn = 1;
  return frame;
}

}  // namespace server
