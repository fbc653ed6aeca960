#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "economy/economy.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;

// Keys that leave the food screen from its menu: Enter chooses 0, the next
// Enter shows the default amount (the population) and the last accepts it.
constexpr const char* kDistributeDefault = "\r\r\r";

// Alpha and Bravo human, Charlie computer. Alpha's harvest with the starting
// land, agriculture and weather 80 is 10,000 x 220 x 2 x 95 / 100 = 4,180,000,
// so its reserve is 4,230,000 once the screen has opened.
struct FoodGame {
  static constexpr double kOpenedReserve = 4230000;

  void Offer(int row, double units, double price) {
    t.Cell(row, FoodOfferUnits) = units;
    t.Cell(row, FoodOfferPrice) = price;
  }
  // The screen runs to the distribution.
  void Play(const std::string& keys) {
    t.platform.Type(keys);
    economy::FoodSupply(g);
  }
  // The screen stops at the first prompt the keys do not answer.
  void PlayUntilWaiting(const std::string& keys) {
    t.platform.Type(keys);
    EXPECT_THROW(economy::FoodSupply(g), platform::InputClosed);
  }
  std::string At(int row, int column, size_t n) {
    return t.Row(row).substr(static_cast<size_t>(column - 1), n);
  }
  bool StartsWith(int row, const std::string& text) { return t.Row(row).rfind(text, 0) == 0; }
  double Reserve() { return t.Cell(1, FoodReserve); }

  testing_support::TestGame t{2, 1};
  game::Game& g = t.game;
};

class FoodScreen : public ::testing::Test, protected FoodGame {};

struct HarvestCase {
  double land;
  double agriculture;
  int16_t weather;
};

// The rule reads no game, so it cannot draw.
TEST(ComputeHarvest, FollowsLandAgricultureAndWeather) {
  const HarvestCase cases[] = {{.land = 10000, .agriculture = 100, .weather = 80},
                               {.land = 5000, .agriculture = 150, .weather = 5},
                               {.land = 12345, .agriculture = 87.5, .weather = 98},
                               {.land = 0, .agriculture = 100, .weather = 80}};
  for (const HarvestCase& c : cases) {
    const double expected =
        c.land * 220 * std::pow(2.0, c.agriculture / 100) * (c.weather + 15) / 100.0;
    EXPECT_EQ(economy::ComputeHarvest(c.land, c.agriculture, c.weather), expected)
        << c.land << " " << c.agriculture << " " << c.weather;
  }
  EXPECT_EQ(economy::ComputeHarvest(10000, 100, 80), 4180000);
}

TEST_F(FoodScreen, OpensWithTheHarvestTheReserveAndTheMarket) {
  Offer(0, 60000, 400);
  Offer(3, 1000, 300);
  t.Cell(2, Eliminated) = game::kOutOfTheGame;
  Offer(2, 5000, 100);
  PlayUntilWaiting("");

  EXPECT_EQ(t.Trimmed(1), "Food Supply (in Food Units) :   (Alpha)       (Weather  :  80 %)");
  EXPECT_EQ(t.CellAt(1, 1).fg, 12);
  EXPECT_EQ(t.CellAt(1, 47).fg, 12);
  EXPECT_EQ(t.Row(2), std::string(80, '-'));
  EXPECT_EQ(t.Trimmed(3), "Harvest:   4,180,000   Reserve:      50,000   TOTAL:  4,230,000");
  EXPECT_EQ(t.CellAt(3, 1).fg, 15);
  EXPECT_EQ(t.Trimmed(4), "");
  EXPECT_EQ(t.Trimmed(5), "Recommended  Minimum to Distribute to People:  1,750,000");
  EXPECT_EQ(t.Row(6), std::string(80, '\xCD'));
  EXPECT_EQ(t.Trimmed(7), "  *** WORLD MARKET for Food Units ***");
  EXPECT_EQ(t.Trimmed(8), "   Country        Avail.  $/u. :   Country        Avail.  $/u.");
  EXPECT_EQ(t.Row(9), std::string(80, '-'));
  EXPECT_EQ(t.Trimmed(10), " 0 World Mrkt      60,000  400 :");
  // Bravo is out of the game: its offer is not shown.
  EXPECT_EQ(t.Trimmed(11), std::string(32, ' ') + " 3 Charlie          1,000  300 :");
  EXPECT_EQ(t.Row(15), std::string(80, '\xCD'));
  EXPECT_EQ(t.Trimmed(16), "Choose :   <1> to BUY Food,  <2> to SELL Food, or <Enter>  :  _");
  EXPECT_EQ(t.CellAt(16, 52).fg, 30);
  EXPECT_EQ(t.CellAt(16, 57).fg, 15);
  EXPECT_EQ(Reserve(), kOpenedReserve);
}

// With nothing offered by the countries the seller question is skipped: the
// World Market sells when it has food, otherwise the menu comes back.
TEST_F(FoodScreen, WithoutCountryOffersBuyingGoesToTheWorldMarketOrBackToTheMenu) {
  PlayUntilWaiting("1\r");
  EXPECT_TRUE(StartsWith(16, "Choose :"));
  EXPECT_EQ(t.CellAt(16, 63).ch, '_');
  EXPECT_EQ(t.Row(15), std::string(80, '\xCD'));

  FoodGame other;
  other.Offer(0, 60000, 400);
  other.PlayUntilWaiting("1\r");
  EXPECT_EQ(other.At(15, 1, 44), "How Much (Max. =     60,000  ) in units  :  ");
  EXPECT_EQ(other.t.Row(16).find("From which"), std::string::npos);
}

TEST_F(FoodScreen, BuyingFromTheWorldMarketPaysItsTreasuryCell) {
  Offer(0, 60000, 400);
  Play(std::string("1\r") + "50000\r" + kDistributeDefault);
  EXPECT_EQ(g.turn.Treasury, 100000000.0f - 50000 * 400);
  EXPECT_EQ(t.Cell(0, Treasury), 50000 * 400);
  EXPECT_EQ(t.Cell(0, FoodOfferUnits), 10000);
  EXPECT_EQ(Reserve(), kOpenedReserve + 50000 - 1750000);
  EXPECT_EQ(g.turn.FoodRatio, 1750000);
}

TEST_F(FoodScreen, SellerQuestionReturnsToTheMenuOnEnterOr99) {
  Offer(2, 1000, 100);
  PlayUntilWaiting("1\r");
  EXPECT_EQ(t.Trimmed(16), "From which Country (Give number, or <Enter>)  :  __");
  EXPECT_EQ(t.CellAt(16, 38).fg, 30);
  EXPECT_EQ(t.CellAt(16, 43).fg, 31);

  for (const char* keys : {"1\r\r", "1\r99\r"}) {
    FoodGame other;
    other.Offer(2, 1000, 100);
    other.PlayUntilWaiting(keys);
    EXPECT_TRUE(other.StartsWith(16, "Choose :")) << keys;
    EXPECT_EQ(other.t.Cell(2, FoodOfferUnits), 1000);
  }
}

// A country beyond the last one, or one without food, is asked again.
TEST_F(FoodScreen, SellerWithoutFoodOrBeyondTheCountriesIsAskedAgain) {
  for (const char* seller : {"4\r", "1\r", "0\r", "12\r"}) {
    FoodGame other;
    other.Offer(2, 1000, 100);
    other.PlayUntilWaiting(std::string("1\r") + seller);
    EXPECT_TRUE(other.StartsWith(16, "From which Country")) << seller;
    EXPECT_EQ(other.t.CellAt(16, 50).ch, '_') << seller;
  }
}

// A country out of the game does not count towards the offers; one that has
// decided to surrender (2) still does.
TEST_F(FoodScreen, OffersOfCountriesOutOfTheGameDoNotCount) {
  Offer(3, 1000, 300);
  t.Cell(3, Eliminated) = game::kOutOfTheGame;
  PlayUntilWaiting("1\r");
  EXPECT_TRUE(StartsWith(16, "Choose :"));

  FoodGame other;
  other.Offer(3, 1000, 300);
  other.t.Cell(3, Eliminated) = game::kSurrendering;
  other.PlayUntilWaiting("1\r");
  EXPECT_TRUE(other.StartsWith(16, "From which Country"));
}

// 100,000,048 / 100 = 1,000,000.48: the most is what the treasury pays for,
// floored; the seller keeps the rest of its offer and gets the money.
TEST_F(FoodScreen, LargeOfferIsLimitedByTheTreasury) {
  g.turn.Treasury = 100000048;
  Offer(2, 2000000.5, 100);
  PlayUntilWaiting("1\r2\r1000001\r");
  EXPECT_EQ(At(15, 1, 44), "How Much (Max. =  1,000,000  ) in units  :  ");
  EXPECT_EQ(Reserve(), kOpenedReserve);

  FoodGame other;
  other.g.turn.Treasury = 100000048;
  other.Offer(2, 2000000.5, 100);
  other.Play(std::string("1\r2\r1000000\r") + kDistributeDefault);
  EXPECT_EQ(other.g.turn.Treasury, 48);
  EXPECT_EQ(other.t.Cell(2, Treasury), 100000000.0 + 1000000 * 100.0);
  EXPECT_EQ(other.t.Cell(2, FoodOfferUnits), 1000000.5);
  EXPECT_EQ(other.Reserve(), kOpenedReserve + 1000000 - 1750000);
}

// An offer smaller than the treasury can pay for is floored in the table and
// is the limit, even when nothing is bought.
TEST_F(FoodScreen, SmallOfferIsTheLimitAndIsMadeWhole) {
  Offer(3, 3000.7, 100);
  PlayUntilWaiting("1\r3\r3001\r");
  EXPECT_EQ(At(15, 1, 44), "How Much (Max. =      3,000  ) in units  :  ");
  EXPECT_EQ(t.Cell(3, FoodOfferUnits), 3000);

  FoodGame other;
  other.Offer(3, 3000.7, 100);
  other.Play(std::string("1\r3\r0\r") + kDistributeDefault);
  EXPECT_EQ(other.t.Cell(3, FoodOfferUnits), 3000);
  EXPECT_EQ(other.g.turn.Treasury, 100000000);
  EXPECT_EQ(other.t.Cell(3, Treasury), 100000000);
}

TEST_F(FoodScreen, OwnOfferIsTakenBackWholeAndFree) {
  g.turn.Treasury = 0;
  Offer(1, 5000, 300);
  Play(std::string("1\r1\r5000\r") + kDistributeDefault);
  EXPECT_EQ(g.turn.Treasury, 0);
  EXPECT_EQ(t.Cell(1, Treasury), 100000000);
  EXPECT_EQ(t.Cell(1, FoodOfferUnits), 0);
  EXPECT_EQ(Reserve(), kOpenedReserve + 5000 - 1750000);
}

TEST_F(FoodScreen, PurchaseRedrawsTheMarketWithoutAHarvest) {
  Offer(2, 1000, 100);
  PlayUntilWaiting("1\r2\r400\r");
  EXPECT_EQ(t.Trimmed(3), "Harvest:   4,180,000   Reserve:      50,000   TOTAL:  4,230,400");
  EXPECT_EQ(t.Trimmed(11), " 2 Bravo" + std::string(14, ' ') + "600  100 :");
  EXPECT_EQ(t.Row(15), std::string(80, '\xCD'));
  EXPECT_EQ(Reserve(), kOpenedReserve + 400);
  EXPECT_EQ(g.turn.Treasury, 100000000 - 400 * 100);
}

TEST_F(FoodScreen, NewLotJoinsTheStandingOfferAtTheAveragePrice) {
  Offer(1, 1000, 100);
  PlayUntilWaiting("2\r1000\r200\r");
  EXPECT_EQ(t.Cell(1, FoodOfferUnits), 2000);
  EXPECT_EQ(t.Cell(1, FoodOfferPrice), 150);
  EXPECT_EQ(At(10, 33, 32), " 1 Alpha" + std::string(12, ' ') + "2,000  150 :");
  EXPECT_EQ(Reserve(), kOpenedReserve - 1000);
}

// The lot leaves the reserve before the price is asked; 0 as a price is
// refused.
TEST_F(FoodScreen, LotLeavesTheReserveBeforeThePrice) {
  PlayUntilWaiting("2\r1000\r0\r");
  EXPECT_EQ(t.Trimmed(16), "What Price ? ___");
  EXPECT_EQ(Reserve(), kOpenedReserve - 1000);
  EXPECT_EQ(t.Cell(1, FoodOfferUnits), 0);
}

TEST_F(FoodScreen, LotIsAskedUntilTheReserveHoldsIt) {
  PlayUntilWaiting("2\r4230001\r");
  EXPECT_EQ(At(15, 1, 47), "How Much Would You Like to Put on the Market ? ");
  EXPECT_EQ(Reserve(), kOpenedReserve);

  // A lot of 0 changes nothing and goes back to the menu.
  FoodGame other;
  other.PlayUntilWaiting("2\r0\r");
  EXPECT_TRUE(other.StartsWith(16, "Choose :"));
  EXPECT_EQ(other.Reserve(), kOpenedReserve);
  EXPECT_EQ(other.t.Cell(1, FoodOfferUnits), 0);
}

// The lot keeps the seven digits of a single-precision amount.
TEST_F(FoodScreen, LargeLotIsRoundedToSevenDigits) {
  t.Cell(1, FoodReserve) = 20000000;
  PlayUntilWaiting("2\r12345678\r50\r");
  EXPECT_EQ(t.Cell(1, FoodOfferUnits), 12345680);
  EXPECT_EQ(t.Cell(1, FoodOfferPrice), 50);
  EXPECT_EQ(Reserve(), 20000000 + 4180000 - 12345680.0);
}

// Rounded to seven digits the lot is whole; it is not rounded to single
// precision again (53,989,072).
TEST_F(FoodScreen, LargeLotKeepsItsSevenPrintedDigits) {
  t.Cell(1, FoodReserve) = 60000000;
  PlayUntilWaiting("2\r53989070\r50\r");
  EXPECT_EQ(t.Cell(1, FoodOfferUnits), 53989070);
  EXPECT_EQ(Reserve(), 60000000 + 4180000 - 53989070.0);
}

TEST_F(FoodScreen, ChoiceAboveTwoShowsTheMenuAgain) {
  PlayUntilWaiting("7\r");
  EXPECT_TRUE(StartsWith(16, "Choose :"));
  EXPECT_EQ(t.CellAt(16, 63).ch, '_');
}

// No harvest: the reserve stands as set. The distributed food is held in the
// FoodRatio working value until the turn ends.
struct DistributionGame : FoodGame {
  DistributionGame(double reserve, float population) {
    t.Cell(1, Land) = 0;
    t.Cell(1, FoodReserve) = reserve;
    g.turn.Population = population;
    t.platform.keepTranscript = true;
  }
  bool ReleaseMoreShown() {
    for (const std::string& screen : t.platform.transcript)
      if (screen.find("\nYou Must Release More !!") != std::string::npos) return true;
    return false;
  }
};

struct DistributionCase {
  double reserve;
  float population;
  const char* amount;
  bool accepted = false;
  bool releaseMore = false;
};

TEST(FoodDistribution, AcceptsFromTheSmallerHalfUpToTheWholeReserve) {
  const DistributionCase cases[] = {
      {.reserve = 100000, .population = 1000000, .amount = "50000", .accepted = true},
      {.reserve = 100000, .population = 1000000, .amount = "100000", .accepted = true},
      {.reserve = 100000, .population = 1000000, .amount = "49999", .releaseMore = true},
      {.reserve = 100000, .population = 1000000, .amount = "100001"},
      {.reserve = 3000000, .population = 1000000, .amount = "500000", .accepted = true},
      {.reserve = 3000000, .population = 1000000, .amount = "499999", .releaseMore = true},
      {.reserve = 0, .population = 1000000, .amount = "0", .accepted = true},
      {.reserve = 0, .population = 1000000, .amount = "1"},
      // Offering all the food leaves the fraction of the harvest: 0 goes on.
      {.reserve = 0.4, .population = 1000000, .amount = "0", .accepted = true},
      {.reserve = 0.4, .population = 1000000, .amount = "1"},
      {.reserve = 1.5, .population = 1000000, .amount = "0", .releaseMore = true},
  };
  for (const DistributionCase& c : cases) {
    DistributionGame d(c.reserve, c.population);
    const std::string keys = std::string("0\r") + c.amount + "\r";
    if (c.accepted) {
      d.Play(keys);
      const double amount = std::stod(c.amount);
      EXPECT_EQ(d.g.turn.FoodRatio, amount) << c.amount;
      EXPECT_EQ(d.Reserve(), c.reserve - amount) << c.amount;
    } else {
      d.PlayUntilWaiting(keys);
      EXPECT_EQ(d.At(15, 1, 30), "How Much for the Population ? ") << c.amount;
      EXPECT_EQ(d.Reserve(), c.reserve) << c.amount;
    }
    EXPECT_EQ(d.ReleaseMoreShown(), c.releaseMore) << c.amount;
    EXPECT_EQ(d.t.platform.now > platform::Millis(0), c.releaseMore) << c.amount;
  }
}

TEST(FoodDistribution, DefaultIsThePopulationTruncated) {
  DistributionGame d(5000000, 1234567.75f);
  d.Play(kDistributeDefault);
  EXPECT_EQ(d.g.turn.FoodRatio, 1234567);
  EXPECT_EQ(d.Reserve(), 5000000 - 1234567.0);
}

}  // namespace
