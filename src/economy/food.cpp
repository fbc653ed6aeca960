#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "console/prompts.hpp"
#include "console/single.hpp"
#include "economy/economy.hpp"

namespace economy {

using enum game::CountryField;

namespace {

using console::kBlinkingWhite;
using console::kBlinkingYellow;
using console::kBlue;
using console::kLightRed;
using console::kNormalFg;
constexpr int kPromptRow = 16;
constexpr int16_t kBackToMenu = 99;
constexpr auto kReleaseMorePause = platform::Millis(300);

// Starts a prompt line on row 16, cleared from column 1.
void OpenPromptRow(console::Console& con) {
  console::ClearToLineEndAt(con, kPromptRow, 1);
}

// "<Enter>" with the word blinking yellow and what follows in the given colour.
void PrintEnterKey(console::Console& con, int closingColour, const char* closing) {
  console::SetColor(con, kBlinkingYellow, kBlue);
  console::PrintText(con, "Enter");
  console::SetColor(con, closingColour, kBlue);
  console::PrintText(con, closing);
}

void ShowHeading(game::Game& game) {
  console::Console& con = game.con;
  console::SetColor(con, kLightRed, kBlue);
  console::MoveCursor(con, 1, 1);
  console::PrintText(con, "Food Supply (in Food Units) :   (");
  console::PrintText(con, NameOf(game, game.state.CurrentCountry));
  console::PrintText(con, ")");
  console::TabTo(con, 47);
  console::PrintFormatted(con, "(Weather  : ### %)", {game.state.WeatherQuality});
  console::SetNormalColors(con);
  console::MoveCursor(con, 2, 1);
  console::PrintRepeated(con, '-', 80);
}

// The harvest goes into the reserve once, when the screen opens.
void BringInHarvest(game::Game& game, double harvest) {
  console::Console& con = game.con;
  const std::string& count = game.state.CountPicture;
  double& reserve = CurrentCell(game, FoodReserve);
  console::MoveCursor(con, 3, 1);
  console::PrintFormatted(
      con, "Harvest: " + count + " Reserve: " + count + " TOTAL: ", {harvest, reserve}, true);
  reserve = console::NormaliseThroughText(reserve + harvest);
  console::MoveCursor(con, 5, 1);
  console::PrintFormatted(
      con, game.state.RecommendedPrefix + " Minimum to Distribute to People:" + count,
      {static_cast<double>(game.turn.Population)});
}

void ShowOffers(game::Game& game) {
  console::Console& con = game.con;
  for (int k = 0; k <= game::CountryCountOf(game); ++k) {
    console::ClearToLineEndAt(con, 10 + k / 2, k % 2 == 0 ? 1 : 33);
    const double units = game.table(k, FoodOfferUnits);
    if (units > 0 && game.table(k, Eliminated) == game::kInTheGame)
      console::PrintFormatted(con, "## \\        \\  ##,###,###  ### :",
                              {k, NameOf(game, k), units, game.table(k, FoodOfferPrice)});
  }
}

void ShowMarket(game::Game& game) {
  console::Console& con = game.con;
  console::MoveCursor(con, 3, 53);
  console::PrintFormatted(con, game.state.CountPicture, {CurrentCell(game, FoodReserve)});
  console::MoveCursor(con, 6, 1);
  console::PrintRepeated(con, console::kDoubleRule, 80);
  console::MoveCursor(con, 7, 1);
  console::PrintText(con, "  *** WORLD MARKET for Food Units ***");
  console::MoveCursor(con, 8, 1);
  console::PrintText(con, "   Country        Avail.  $/u. :   Country        Avail.  $/u.");
  console::MoveCursor(con, 9, 1);
  console::PrintRepeated(con, '-', 80);
  ShowOffers(game);
}

// Food the countries offer; the World Market's offer is not counted, nor
// that of a country out of the game.
double OfferTotal(const game::Game& game) {
  double total = 0;
  for (int k = 1; k <= game::CountryCountOf(game); ++k)
    if (game.table(k, Eliminated) != game::kOutOfTheGame) total += game.table(k, FoodOfferUnits);
  return total;
}

int16_t AskMenuChoice(game::Game& game) {
  console::Console& con = game.con;
  console::MoveCursor(con, 15, 1);
  console::PrintRepeated(con, console::kDoubleRule, 80, true);
  console::PrintText(con, "Choose :   <1> to BUY Food,  <2> to SELL Food, or <");
  PrintEnterKey(con, kNormalFg, ">  :  ");
  return console::AskDigitOrZero(con);
}

// The row of the seller, or nothing to go back to the menu.
std::optional<int> AskSeller(game::Game& game) {
  console::Console& con = game.con;
  for (;;) {
    OpenPromptRow(con);
    console::PrintText(con, "From which Country (Give number, or <");
    PrintEnterKey(con, kBlinkingWhite, ">)  :  ");
    const int row = console::AskDigitsOrDefault(con, 2, "99");
    if (row == kBackToMenu) return std::nullopt;
    if (row > game::CountryCountOf(game)) continue;
    if (game.table(row, FoodOfferUnits) == 0) continue;
    return row;
  }
}

std::optional<int> ChooseSeller(game::Game& game) {
  if (OfferTotal(game) != 0) return AskSeller(game);
  if (game.table(0, FoodOfferUnits) != 0) return 0;
  return std::nullopt;
}

// What the treasury pays for, or the whole offer when that is smaller; the
// country's own offer can always be taken back whole.
double MostUnits(game::Game& game, int seller) {
  double most = game.turn.Treasury / game.table(seller, FoodOfferPrice);
  double& units = game.table(seller, FoodOfferUnits);
  if (units < most || seller == game.state.CurrentCountry) {
    units = std::floor(console::NormaliseThroughText(units));
    most = units;
  }
  return most;
}

double AskUnitsToBuy(game::Game& game, double most) {
  console::Console& con = game.con;
  const game::GameState& s = game.state;
  for (;;) {
    most = std::floor(console::NormaliseThroughText(most));
    console::MoveCursor(con, kPromptRow, 1);
    console::PrintFormatted(
        con, s.HowMuchPrefix + "(Max. =" + s.CountPicture + ") in units  :  ", {most});
    const double amount = std::floor(console::AskCount(con));
    if (amount >= 0 && amount <= most) return amount;
  }
}

// The seller is paid in the table at once; food from the own offer is free.
void Trade(game::Game& game, int seller, double amount) {
  CurrentCell(game, FoodReserve) += amount;
  game.table(seller, FoodOfferUnits) -= amount;
  if (seller == game.state.CurrentCountry) return;
  const double cost = amount * game.table(seller, FoodOfferPrice);
  game.turn.Treasury = game.turn.Treasury - cost;
  // The seller's treasury is a single-precision amount kept in the table.
  double& paid = game.table(seller, Treasury);
  paid = std::min(paid + cost, console::kLargestSingle);
  if (game.turn.Treasury < 0) game.turn.Treasury = 0;
}

// False when no seller was chosen and the menu follows at once.
bool BuyFood(game::Game& game) {
  const std::optional<int> seller = ChooseSeller(game);
  if (!seller) return false;
  const double amount = AskUnitsToBuy(game, MostUnits(game, *seller));
  Trade(game, *seller, amount);
  return true;
}

double AskLot(game::Game& game) {
  console::Console& con = game.con;
  for (;;) {
    console::MoveCursor(con, kPromptRow, 1);
    console::PrintText(con, game.state.HowMuchPrefix + "Would You Like to Put on the Market ? ");
    // The entry rounded to its seven printed digits, kept whole: a float
    // would round 53,989,070 to 53,989,072 again.
    const double lot =
        std::floor(console::TextToNumber(console::NumberToText(console::AskCount(con))));
    if (lot >= 0 && lot <= CurrentCell(game, FoodReserve)) return lot;
  }
}

double AskPrice(console::Console& con) {
  for (;;) {
    OpenPromptRow(con);
    console::PrintText(con, "What Price ? ");
    const int16_t price = console::AskDigits(con, 3);
    if (price != 0) return price;
  }
}

// The lot leaves the reserve before the price is asked; it joins the
// standing offer at the units-weighted mean price.
void OfferFood(game::Game& game) {
  const double lot = AskLot(game);
  if (lot == 0) return;
  CurrentCell(game, FoodReserve) -= lot;
  const double price = AskPrice(game.con);
  double& units = CurrentCell(game, FoodOfferUnits);
  double& offerPrice = CurrentCell(game, FoodOfferPrice);
  const double value = units * offerPrice + price * lot;
  units += lot;
  offerPrice = value / units;
}

void RefuseTooLittle(console::Console& con) {
  OpenPromptRow(con);
  console::PrintText(con, "You Must Release More !!");
  console::Delay(con, kReleaseMorePause);
}

// At least half the reserve or half the population, at most the reserve. A
// reserve of less than one unit (the harvest is never whole, so offering
// all of it leaves a fraction) accepts 0, which leaves the fraction in
// store: no whole amount would be accepted, and the turn could not go on.
void DistributeFood(game::Game& game) {
  console::Console& con = game.con;
  double& reserve = CurrentCell(game, FoodReserve);
  const double population = game.turn.Population;
  for (;;) {
    reserve = console::NormaliseThroughText(reserve);
    OpenPromptRow(con);
    console::PrintText(con, game.state.HowMuchPrefix + "for the Population ? ");
    const double amount = std::floor(
        console::AskCountOrDefault(con, console::NumberToText(std::trunc(game.turn.Population))));
    const bool lessThanAUnitLeft = amount == 0 && reserve < 1;
    if (!lessThanAUnitLeft && amount < reserve / 2 && amount < population / 2) {
      RefuseTooLittle(con);
      continue;
    }
    if (amount > reserve) continue;
    reserve -= amount;
    game.turn.FoodRatio = amount;
    return;
  }
}

}  // namespace

// Subsidies can raise agriculture so far that 2 to its power leaves the double
// range; the harvest is then held at the largest single-precision amount.
double ComputeHarvest(double land, double agriculture, int16_t weatherQuality) {
  const double harvest =
      land * 220 * std::pow(2.0, agriculture / 100) * (weatherQuality + 15) / 100.0;
  return std::min(harvest, console::kLargestSingle);
}

void FoodSupply(game::Game& game) {
  console::SetNormalColors(game.con);
  console::ClearScreen(game.con);
  const double harvest = ComputeHarvest(
      CurrentCell(game, Land), CurrentCell(game, AgricultureIndustry), game.state.WeatherQuality);
  ShowHeading(game);
  BringInHarvest(game, harvest);
  ShowMarket(game);
  for (;;) {
    switch (AskMenuChoice(game)) {
      case 0:
        DistributeFood(game);
        return;
      case 1:
        if (BuyFood(game)) ShowMarket(game);
        break;
      case 2:
        OfferFood(game);
        ShowMarket(game);
        break;
      default:
        break;
    }
  }
}

}  // namespace economy
