// The yearly loop: the opening draws and screen, the turns in a shuffled
// order, and the closing steps up to the winner check.
#include <cmath>
#include <string>
#include <utility>

#include "ai/ai.hpp"
#include "console/prompts.hpp"
#include "economy/economy.hpp"
#include "flow/cycle.hpp"
#include "flow/year_tables.hpp"
#include "military/military.hpp"
#include "persistence/persistence.hpp"

namespace game {

namespace {

using enum CountryField;

// The notional offer at the base price that keeps the world price near it.
constexpr double kNotionalOffer = 100000000;
// Applied before the price is narrowed to int16_t, so even a huge asking price cannot overflow it.
constexpr double kHighestFoodPrice = 999;

// Also asked about row 0, the World Market, by BattlePass, so that row needs a valid Eliminated
// value too.
bool IsOut(const Game& game, int row) {
  return game.table(row, Eliminated) == kOutOfTheGame;
}

void ShowYearTitle(Game& game) {
  console::TitleBar(game.con,
                    {"     Year ", console::NumberToText(static_cast<int>(game.state.Year))});
}

// Nested draws make small values, and so good weather, the most likely.
int16_t DrawWeather(Game& game) {
  // Each draw is the upper limit of the next: 40, then 20 out of 40, then 8 out of 20, with 10 for
  // the last draw, gives 100 - 8 - 10 = 82. The result lies between 5 and 98.
  const double a = RandomUpTo(game, 70);
  const double b = RandomUpTo(game, static_cast<float>(a));
  const double c = RandomUpTo(game, static_cast<float>(b));
  const double d = RandomUpTo(game, 25);
  return static_cast<int16_t>(100 - c - d);
}

void ShowWeather(Game& game) {
  console::Console& con = game.con;
  console::MoveCursor(con, 4, 14);
  console::PrintText(con, "Weather Quality (in Percent)  : ");
  console::PrintNumber(con, static_cast<int>(game.state.WeatherQuality));
  console::PrintText(con, "%");
  console::MoveCursor(con, 5, 25);
  console::PrintText(con, "ARMY STATISTICS  : ");
}

// Every row, eliminated or not, starts the year with its army copied.
void CopyArmiesOfTheYear(Game& game) {
  for (int row = 1; row <= CountryCountOf(game); ++row) {
    auto& army = game.ArmyThisYear[static_cast<size_t>(row)];
    // Efficiency goes to place 0 and units to place 1, the order PrintArmyRow reads them in. Row 0
    // is not filled here; CloseYear sets it.
    army[0] = game.table(row, ArmyEfficiency);
    army[1] = game.table(row, ArmyUnits);
  }
}

// Runs a human's decisions from first to last. The closing update is not part of it: PlayTurnsFrom
// calls EndCountryTurn afterwards, for humans and computers alike.
void PlayHumanTurn(Game& game) {
  economy::TaxRates(game);
  economy::FoodSupply(game);
  economy::GovernmentServices(game);
  economy::IndustryConditions(game);
  military::ArmyPhase(game);
  military::BattlePlans(game);
}

void ShowYearEndTitle(Game& game) {
  console::TitleBarSplit(
      game.con, {" End of Year ", console::NumberToText(static_cast<int>(game.state.Year))});
}

// The World Market first (position 0 always holds it), then the shuffled countries.
void BattlePass(Game& game) {
  // ResolveAttacks is given only the game, so the position and the current country must be set
  // before each call.
  for (int pos = 0; pos <= CountryCountOf(game); ++pos) {
    game.state.TurnPosition = static_cast<int16_t>(pos);
    game.state.CurrentCountry = static_cast<int16_t>(game.TurnOrder[static_cast<size_t>(pos)]);
    if (IsOut(game, game.state.CurrentCountry)) continue;
    military::ResolveAttacks(game);
  }
}

void TellObservers(const Game& game) {
  // The events are worked out once and shared by the observers, and not at all when there are
  // none.
  if (game.observers.empty()) return;
  const YearEvents events = EventsOfTheYear(game);
  for (YearObserver* observer : game.observers) observer->YearClosed(game, events);
}

// A full year starts at position 1, a play-out at the position after the turn it was called in.
void PlayTurnsFrom(Game& game, int first) {
  GameState& s = game.state;
  for (int pos = first; pos <= CountryCountOf(game); ++pos) {
    s.TurnPosition = static_cast<int16_t>(pos);
    s.CurrentCountry = static_cast<int16_t>(game.TurnOrder[static_cast<size_t>(pos)]);
    // An eliminated country is passed over before the observers hear of a turn.
    if (IsOut(game, s.CurrentCountry)) continue;
    for (YearObserver* observer : game.observers) observer->TurnOpened(game);
    // When the report returns false, the country makes no decisions and gets no closing update,
    // but its TurnClosed still follows its TurnOpened.
    if (economy::AnnualReport(game)) {
      if (IsComputer(game, s.CurrentCountry)) {
        ai::PlayComputerTurn(game);
      } else {
        PlayHumanTurn(game);
      }
      EndCountryTurn(game);
    }
    for (YearObserver* observer : game.observers) observer->TurnClosed(game);
  }
}

void CheckForWinner(Game& game) {
  // Only a count of exactly one ends the game here; with none left the cycle goes on.
  if (military::CountActiveCountries(game) != 1) return;
  console::ClearScreen(game.con);
  console::EndLine(game.con);
  console::PrintJoined(game.con,
                       {NameOf(game, military::LastActiveCountry(game)), " is the WINNER !!!"});
  EndProgramAfterFinalScreen(game);
}

}  // namespace

void RunYearCycle(Game& game) {
  for (;;) PlayYear(game);
}

void PlayYear(Game& game) {
  OpenYear(game);
  PlayTurns(game);
  CloseYear(game);
}

void OpenYear(Game& game) {
  // Runs before the year number goes up, so it still sees the number of the year before.
  NoteYearOpening(game);
  ++game.state.Year;
  ShowYearTitle(game);
  const double rate = RandomUpTo(game, 4);
  // A draw of 1 to 4 gives a base rate of 8 to 11.
  game.state.BaseInterestRate = static_cast<int16_t>(7 + rate);
  game.state.WeatherQuality = DrawWeather(game);
  ShowWeather(game);
  // The copy must be made before ShowArmyStatistics, which prints units and efficiency from it. In
  // the same way the weather is drawn before the food price, which depends on it.
  CopyArmiesOfTheYear(game);
  ShowArmyStatistics(game);
  game.state.WorldFoodPrice = ComputeWorldFoodPrice(game);
  console::MoveCursor(game.con, 16, 13);
  console::WaitForEnter(game.con);
  ShuffleTurnOrder(game);
}

// Averages the countries' offers, weighted by units, with the notional offer at the base price.
// Offers of a few thousand units hardly move the result. With a base of 55, an offer of 100
// million units at 75 gives (7.5 + 5.5) billion / 200 million = 65, and a spread of 2 makes it 67.
int16_t ComputeWorldFoodPrice(Game& game) {
  console::Single total = 0;
  double value = 0;
  for (int row = 1; row <= CountryCountOf(game); ++row) {
    const double units = game.table(row, FoodOfferUnits);
    if (units == 0) continue;
    total = static_cast<double>(total) + units;
    value += units * game.table(row, FoodOfferPrice);
  }
  const double weather = game.state.WeatherQuality;
  const double draw = RandomUpTo(game, 5);
  // Weather of 80 and a draw of 3 give 3 + 48 + 4 = 55. Over the whole range of draws and weather
  // the base runs from 49 to 72.
  const double base = std::nearbyint(draw + 48 + (100 - weather) / 5);
  double price = base;
  // Without offers the base is the price and the second random draw is not made.
  if (total > 0) {
    value += base * kNotionalOffer;
    total = static_cast<double>(total) + kNotionalOffer;
    const double spread = RandomUpTo(game, 5);
    price = std::nearbyint(value / static_cast<double>(total) + spread);
    if (price > kHighestFoodPrice) price = kHighestFoodPrice;
  }
  return static_cast<int16_t>(price);
}

void PlayTurns(Game& game) {
  PlayTurnsFrom(game, 1);
}

void PlayOutFromTurn(Game& game, int years) {
  // The turn in hand is closed first, then the later positions are played and the year is closed;
  // years = 0 stops there. An end of the game or of the input inside the play-out is caught here,
  // so it stops the play-out and not the caller.
  try {
    EndCountryTurn(game);
    PlayTurnsFrom(game, game.state.TurnPosition + 1);
    CloseYear(game);
    for (int k = 0; k < years; ++k) PlayYear(game);
  } catch (const ProgramEnd&) {
  } catch (const platform::InputClosed&) {
  }
}

void CloseYear(Game& game) {
  ShowYearEndTitle(game);
  game.continuity.BattleCount = 0;
  // The World Market fights at full efficiency with 50000 units. This has to be set before
  // BattlePass, which lets it attack first.
  game.ArmyThisYear[0] = {100, 50000};
  // A new order, so battles are not fought in the order the turns were played.
  ShuffleTurnOrder(game);
  BattlePass(game);
  military::CloseBattleReport(game);
  NoteSurrenders(game);
  military::EliminationPass(game);
  // Clears the attack orders as it prints, so it has to come after the battles.
  YearSummary(game);
  TellObservers(game);
  console::MoveCursor(game.con, 12, 17);
  EndOfYearMenu(game);
  // Checked after the menu, so the players can still save or print the year in which the game is
  // won.
  CheckForWinner(game);
}

void ShuffleTurnOrder(Game& game) {
  const int n = CountryCountOf(game);
  // Starts from 1 to n, so the result does not depend on the order before.
  for (int i = 1; i <= n; ++i) game.TurnOrder[static_cast<size_t>(i)] = i;
  // Swaps 2n random pairs: 4 countries get 8 swaps. Drawing the same place twice changes nothing,
  // and swaps alone keep each country in the list exactly once. Draws start at 1, so the World
  // Market stays at position 0.
  for (int k = 0; k < 2 * n; ++k) {
    const auto a = static_cast<size_t>(RandomUpTo(game, static_cast<float>(n)));
    const auto b = static_cast<size_t>(RandomUpTo(game, static_cast<float>(n)));
    std::swap(game.TurnOrder[a], game.TurnOrder[b]);
  }
}

}  // namespace game
