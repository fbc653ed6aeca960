/*
 * Checks how a new game's tables are filled and how its random whole numbers are made. NewGame
 * sets the player counts before creating the tables, and a test then calls FillNewGame, with
 * scripted draws where exact army figures matter. The draw counter is checked as well, since an
 * extra or missing draw would shift every later number taken from the same sequence.
 */
#include "model/state.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/scripted.hpp"

namespace {

using enum game::CountryField;

// A game of the given size with its tables created and filled, every random
// draw scripted: per row the soldiers, efficiency and units draws.
struct NewGame {
  NewGame(int humans, int computers) {
    game.state.HumanCount = humans;
    game.state.ComputerCount = computers;
    game.state.CountryCount = humans + computers;
    game::CreateTables(game);
    // Gives the rows 0, 1, -1 in turn, so a strategy taken from the wrong row is likely to show.
    for (int row = 1; row <= 10; ++row) game.StartStrategy[static_cast<size_t>(row)] = row % 3 - 1;
  }
  // Must be declared before game, which is constructed from it.
  platform::ScriptedPlatform platform;
  game::Game game{platform};
};

TEST(FillNewGame, StartingValuesInColumnOrderAndThreeDrawsPerRow) {
  NewGame g(2, 1);
  // Three draws for each row, added to bases of 51000, 80 and 500: row 2 draws 1100, 2 and 10 and
  // gets 52100, 82 and 510.
  g.game.random.scripted = {1, 1, 1, 1100, 2, 10, 550, 2, 5};
  game::FillNewGame(g.game);
  constexpr std::array<double, 31> kStart = {
      0,  100000000, 0,   20,  1750000, 50000, 0,     0,   14,    0, 7500, 80, 500, 1e8, 40, 30,
      10, 15,        100, 100, 100,     50000, 20000, 100, 10000, 1, 100,  0,  100, 100, 0};
  // These columns differ between rows, so their entries in kStart are not compared; Strategy is
  // covered by the next test.
  auto drawn = [](int col) {
    const auto field = static_cast<game::CountryField>(col);
    return field == Soldiers || field == ArmyEfficiency || field == ArmyUnits || field == Strategy;
  };
  for (int row = 1; row <= 3; ++row)
    for (int col = 0; col <= game::kFieldCount; ++col) {
      if (drawn(col)) continue;
      EXPECT_EQ(g.game.table.cells[static_cast<size_t>(row)][static_cast<size_t>(col)],
                kStart[static_cast<size_t>(col)])
          << "row " << row << " column " << col;
    }
  const struct {
    double soldiers, efficiency, units;
  } armies[] = {{51001, 81, 501}, {52100, 82, 510}, {51550, 82, 505}};
  for (int row = 1; row <= 3; ++row) {
    const auto& want = armies[row - 1];
    EXPECT_EQ(g.game.table(row, Soldiers), want.soldiers) << row;
    EXPECT_EQ(g.game.table(row, ArmyEfficiency), want.efficiency) << row;
    EXPECT_EQ(g.game.table(row, ArmyUnits), want.units) << row;
  }
  EXPECT_EQ(g.game.random.draws, 9);
  for (int col = 0; col <= game::kFieldCount; ++col)
    EXPECT_EQ(g.game.table.cells[0][static_cast<size_t>(col)], 0);
}

// Only computer rows take their chosen strategy; human rows keep 0.
TEST(FillNewGame, StrategiesFollowTheHumanCount) {
  struct Case {
    int humans, computers;
  };
  for (const Case c : {Case{.humans = 9, .computers = 0}, Case{.humans = 0, .computers = 9},
                       Case{.humans = 2, .computers = 3}}) {
    NewGame g(c.humans, c.computers);
    game::FillNewGame(g.game);
    for (int row = 1; row <= 9; ++row) {
      const bool computer = row > c.humans && row <= c.humans + c.computers;
      // IsComputer looks only at the human count: with 2 humans and 3 computers, row 6 counts as a
      // computer although no country uses it and its strategy stays 0.
      EXPECT_EQ(game::IsComputer(g.game, row), row > c.humans);
      EXPECT_EQ(g.game.table(row, Strategy), computer ? row % 3 - 1 : 0)
          << c.humans << "+" << c.computers << " row " << row;
    }
  }
}

TEST(RandomUpTo, StaysWithinOneToX) {
  constexpr float kLargest = 1.0f - 1.0f / 16777216.0f;  // the highest uniform value
  EXPECT_EQ(game::RandomUpToFrom(0.0f, 1100), 1);
  EXPECT_EQ(game::RandomUpToFrom(kLargest, 1100), 1100);
  EXPECT_EQ(game::RandomUpToFrom(kLargest, 1), 1);
  EXPECT_EQ(game::RandomUpToFrom(0.4999999f, 2), 1);
  EXPECT_EQ(game::RandomUpToFrom(0.5f, 2), 2);

  platform::ScriptedPlatform platform;
  game::Game g{platform};
  g.random.Seed(7);
  int twos = 0;
  for (int i = 0; i < 20000; ++i) {
    EXPECT_EQ(game::RandomUpTo(g, 1), 1);
    const float r = game::RandomUpTo(g, 2);
    ASSERT_TRUE(r == 1 || r == 2);
    twos += r == 2;
  }
  // About 10000 twos are expected with a standard deviation near 71, so 400 is a wide margin, and
  // the fixed seed makes the result repeatable.
  EXPECT_NEAR(twos, 10000, 400);
  // A draw is used up even when the range is 1 and the answer is certain, hence two for each
  // round.
  EXPECT_EQ(g.random.draws, 40000);
}

TEST(CreateTables, PicturesPrefixesAndLabels) {
  NewGame g(2, 0);
  const game::GameState& s = g.game.state;
  EXPECT_EQ(s.CountPicture, "###,###,###  ");
  EXPECT_EQ(s.MoneyPicture, "$##,###,###,###  ");
  EXPECT_EQ(s.WideMoneyPicture, "$###,###,###,###  ");
  // The hex escape ends at H, which is not a hex digit; a letter from A to F there would become
  // part of it.
  EXPECT_EQ(s.HowMuchPrefix, "\x1eHow Much ");
  EXPECT_EQ(s.RecommendedPrefix, "Recommended ");
  EXPECT_EQ(g.game.CountryNames[0], "World Mrkt");
  for (const char* name : game::TaxNames) EXPECT_EQ(std::strlen(name), 19u) << name;
}

}  // namespace
