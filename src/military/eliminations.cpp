// Eliminations: destroyed and surrendering countries leave the game, their
// land is shared out, and the game ends with a winner or with none.
#include <cmath>
#include <string>

#include "console/prompts.hpp"
#include "military/military.hpp"

namespace military {

namespace {

using enum game::CountryField;

bool Survives(const game::Game& game, int country) {
  return game.table(country, Population) > 100000 && game.table(country, Land) > 500;
}

// Each message line is one item, so a line that follows a prompt on the
// same row starts a row of its own.
void AnnounceDestroyed(game::Game& game, int country) {
  console::PrintJoined(
      game.con,
      {NameOf(game, country), " Has Been Destroyed !! The few remaining civilians have fled !!"},
      true);
  console::PrintText(game.con, "Any remaining land has been taken by the other Countries.", true);
}

void AnnounceSurrender(game::Game& game, int country) {
  console::EndLine(game.con);
  console::PrintJoined(game.con, {NameOf(game, country), " Has SURRENDERED !!"}, true);
  console::PrintText(game.con, "     Its remaining land will be divided up.", true);
}

[[noreturn]] void EndWithAllDestroyed(game::Game& game) {
  console::PrintText(
      game.con,
      "But ... ALL COUNTRIES HAVE BEEN DESTROYED !!! The World Market has moved in to take over.",
      true);
  game::EndProgramAfterFinalScreen(game);
}

[[noreturn]] void EndWithWinner(game::Game& game, int winner) {
  console::PrintText(game.con, NameOf(game, winner), true);
  console::PrintText(
      game.con, "Is The Winner !!! All Other Countries Have Been Taken Over !!! Congratulations!!",
      true);
  game::EndProgramAfterFinalScreen(game);
}

// Gives every active country an equal whole share of the land; the rest is
// lost. Returns the last country served.
int ShareOutLand(game::Game& game, int removed, int active) {
  const double share = std::floor(game.table(removed, Land) / active);
  int last = 0;
  for (int j = 1; j <= game::CountryCountOf(game); ++j) {
    if (game.table(j, Eliminated) != game::kInTheGame) continue;
    game.table(j, Land) += share;
    last = j;
  }
  return last;
}

// The one loop of the elimination pass, also the continuation of a mid-year
// removal: removals inside it do not start it again, so every country is
// examined once.
void ExamineCountries(game::Game& game, int first) {
  for (int c = first; c <= game.continuity.EliminationPassEnd; ++c) {
    if (game.table(c, Eliminated) == game::kOutOfTheGame) continue;
    if (!Survives(game, c)) {
      AnnounceDestroyed(game, c);
      EliminateCountry(game, c, false);
    }
    if (game.continuity.MidYearRemoval == 0 && game.table(c, Eliminated) == game::kSurrendering) {
      AnnounceSurrender(game, c);
      EliminateCountry(game, c, false);
    }
  }
}

}  // namespace

void EliminationPass(game::Game& game) {
  game.continuity.MidYearRemoval = 0;
  console::ClearScreen(game.con);
  game.continuity.EliminationPassEnd = static_cast<int16_t>(game::CountryCountOf(game));
  ExamineCountries(game, 1);
}

// Without the mid-year flag only the removal itself; the pass that called it
// goes on with the next country. With it, the removal of the country whose
// people vanished, followed by the rest of the pass above it.
void EliminateCountry(game::Game& game, int country, bool midYear) {
  if (midYear) game.continuity.MidYearRemoval = 1;
  game.table(country, Eliminated) = game::kOutOfTheGame;
  game.table(country, FoodOfferUnits) = 0;
  const int active = CountActiveCountries(game);
  if (active == 0) EndWithAllDestroyed(game);
  const int last = ShareOutLand(game, country, active);
  if (active == 1) EndWithWinner(game, last);
  console::WaitForEnter(game.con);
  if (midYear) ExamineCountries(game, country + 1);
}

int CountActiveCountries(const game::Game& game) {
  int active = 0;
  for (int c = 1; c <= game::CountryCountOf(game); ++c)
    if (game.table(c, Eliminated) == game::kInTheGame) ++active;
  return active;
}

int LastActiveCountry(const game::Game& game) {
  int last = 0;
  for (int c = 1; c <= game::CountryCountOf(game); ++c)
    if (game.table(c, Eliminated) == game::kInTheGame) last = c;
  return last;
}

}  // namespace military
