// Who may see and answer what in an online game. At one keyboard everyone
// sees everything; online, the screens of a country's turn (its annual
// report to its battle plans) are that country's own, and the others see a
// waiting screen. Public prompts may be answered by any player; the
// set-up belongs to the host, and so does everything at the end-of-year
// menu but Enter (continue).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "server/store.hpp"

namespace server {

enum class Phase {
  kSetup,   // the title screen and the new-game dialogue
  kPublic,  // the year's opening, battles, eliminations, the summary
  kTurn,    // a country's turn
  kMenu,    // from the end-of-year menu to the next turn
  kOver,    // the game has ended
};

// Where the game stands, as the platform needs to know it.
struct Moment {
  Phase phase = Phase::kSetup;
  int country = 0;        // whose turn (kTurn)
  bool computer = false;  // played by the program: its turn is public
  std::string name{};     // of that country
  int position = 0;       // in the year's turn order
  int countries = 0;      // in the game
  int year = 0;
};

// A human country's turn: its screens are its own.
bool IsPrivateTurn(const Moment& moment);
bool MaySee(const Moment& moment, const Seat& seat);
bool MayPress(const Moment& moment, const Seat& seat, platform::Key key);
// Why a key does not count, for the refusal.
std::string WhyNot(const Moment& moment, const Seat& seat);

// A time as the waiting screen says it: to the minute below an hour, then
// hours and minutes, then days and hours ("less than a minute" below one).
std::string SayDuration(std::chrono::seconds time);

// What the waiting screen tells besides the moment.
struct WaitingFacts {
  std::vector<std::string> connected;  // the countries whose players are connected
  std::chrono::seconds waited{0};      // by the prompt now open
  std::chrono::seconds turnLimit{0};   // 0: none
};

// The screen of the players who wait while another country plays its turn.
platform::Frame WaitingScreen(const Moment& moment, const WaitingFacts& facts);

}  // namespace server
