// Whole games from the title screen, with fixed seeds, checking after every
// year what must always hold: no NaN or infinity in the table, eliminations
// never undone, land and army units never negative.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/run.hpp"
#include "app/session.hpp"
#include "support/scripted_games.hpp"

namespace {

using enum game::CountryField;

// The fields keep this order because the designated initialisers below must name them in the order
// they are declared.
struct GameCase {
  int humans;
  int computers;
  uint32_t seed;
};

// Heads the failure messages, for example "0 human, 2 computer, seed 1", so a failing game can be
// set up again from its message.
std::string Describe(const GameCase& c) {
  return std::to_string(c.humans) + " human, " + std::to_string(c.computers) + " computer, seed " +
         std::to_string(c.seed);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GameCase; without it a failing parameter would be printed as raw bytes.
void PrintTo(const GameCase& c, std::ostream* os) {
  *os << Describe(c);
}

// Checks after every closed year what must always hold.
class Invariants : public game::YearObserver {
 public:
  explicit Invariants(std::string game) : game_(std::move(game)) {}
  // Failures are recorded here rather than asserted, and PlayWholeGame checks the record when the
  // game is over.
  void YearClosed(const game::Game& g, const game::YearEvents&) override {
    // Once a rule is broken later years are not looked at, so the message names the first breach
    // and not something that followed from it.
    if (!failure.empty()) return;
    const std::string where = game_ + ", year " + std::to_string(g.state.Year);
    const int n = game::CountryCountOf(g);
    for (int row = 0; row <= n; ++row) {
      for (int col = 0; col <= game::kFieldCount; ++col) {
        const double v = g.table.cells[static_cast<size_t>(row)][static_cast<size_t>(col)];
        // Comes before the sign checks because every ordered comparison with NaN is false: a NaN
        // would pass a test such as "< 0" unnoticed.
        if (!std::isfinite(v))
          return Fail(where + ": row " + std::to_string(row) + " column " + std::to_string(col));
      }
      if (g.ArmyThisYear[static_cast<size_t>(row)][1] < 0)
        return Fail(where + ": free units of " + std::to_string(row));
      // Row 0 takes part in the checks for finite cells and free units only; the rules below are
      // about countries, which start at row 1.
      if (row == 0) continue;
      const std::string country = where + ": country " + std::to_string(row);
      const double e = g.table(row, Eliminated);
      const double was = before_[static_cast<size_t>(row)];
      const bool stillIn = was == game::kInTheGame || was == game::kSurrendering;
      const bool leaving = e == game::kOutOfTheGame || e == game::kSurrendering;
      // The flag may stay as it was, go from in the game to surrendering or out, or go from
      // surrendering to out. A step from surrendering back to in the game is refused, as is any
      // value outside these steps.
      if (!(e == was || (stillIn && leaving)))
        return Fail(country + " Eliminated went from " + std::to_string(was) + " to " +
                    std::to_string(e));
      if (was == game::kOutOfTheGame && e != game::kOutOfTheGame)
        return Fail(country + " came back");
      if (g.table(row, Land) < 0) return Fail(country + " has negative land");
      if (g.table(row, ArmyUnits) < 0) return Fail(country + " has negative army units");
      // Kept for the next closed year, and only after the row has passed its checks. The array
      // starts at zero, so the first closed year is compared with a flag of 0.
      before_[static_cast<size_t>(row)] = e;
    }
  }
  std::string failure;  // the first broken invariant, if any

 private:
  // Returns nothing, which lets YearClosed record the failure and leave in a single return
  // statement.
  void Fail(std::string what) { failure = std::move(what); }
  std::string game_;
  std::array<double, game::kRows> before_{};
};

// Spread over the 200 years that the parameterised test asks for, this comes to 2,000 keys a year.
constexpr long long kKeyLimit = 400000;

// Plays one case with the invariants watching and hands the run back, so the caller can judge how
// it ended. The checks here are EXPECTs, which let the function go on to print the screen and
// return its result after a failure.
testing_support::GameRun PlayWholeGame(const GameCase& c, int maxYears) {
  testing_support::ScriptedGame scripted(
      {.humans = c.humans, .computers = c.computers, .seed = c.seed}, kKeyLimit);
  Invariants invariants(Describe(c));
  // The game is given the address of a local object, so the observer has to stay alive for the
  // whole of Play.
  scripted.game.observers.push_back(&invariants);
  const testing_support::GameRun run = scripted.Play(maxYears);
  EXPECT_EQ(invariants.failure, "");
  EXPECT_FALSE(run.inputClosed) << Describe(c) << ": stuck at a prompt after "
                                << scripted.player.keys << " keys, year "
                                << scripted.game.state.Year;
  // Shows what was on the screen when the game stopped, which tells at which prompt a stuck game
  // was waiting. Rows of the frame count from 1.
  if (::testing::Test::HasFailure()) {
    std::cerr << "Last screen:\n";
    for (int row = 1; row <= platform::kRows; ++row)
      std::cerr << platform::FrameRow(scripted.platform.presented(), row) << "\n";
  }
  return run;
}

class WholeGames : public ::testing::TestWithParam<GameCase> {};

// GoogleTest accepts only letters, digits and underscores here, so the text of Describe will not
// do. Names must also be unique within a suite: 0h9c_seed8 and 0h9c_seed9 differ by their seed
// alone.
std::string CaseName(const ::testing::TestParamInfo<GameCase>& info) {
  return std::to_string(info.param.humans) + "h" + std::to_string(info.param.computers) + "c_seed" +
         std::to_string(info.param.seed);
}

TEST_P(WholeGames, PlayToAWinnerOr200YearsWithTheInvariantsHolding) {
  const GameCase c = GetParam();
  const testing_support::GameRun run = PlayWholeGame(c, 200);
  // Either ending will do, but a run that stops short of 200 years without an end fails.
  EXPECT_TRUE(run.ended || run.years == 200) << Describe(c);
}

INSTANTIATE_TEST_SUITE_P(AllComputer, WholeGames,
                         ::testing::Values(GameCase{.humans = 0, .computers = 2, .seed = 1},
                                           GameCase{.humans = 0, .computers = 3, .seed = 2},
                                           GameCase{.humans = 0, .computers = 4, .seed = 3},
                                           GameCase{.humans = 0, .computers = 5, .seed = 4},
                                           GameCase{.humans = 0, .computers = 6, .seed = 5},
                                           GameCase{.humans = 0, .computers = 7, .seed = 6},
                                           GameCase{.humans = 0, .computers = 8, .seed = 7},
                                           GameCase{.humans = 0, .computers = 9, .seed = 8},
                                           GameCase{.humans = 0, .computers = 9, .seed = 9}),
                         CaseName);

// Three, four and nine countries in all, the last game without any computer country.
INSTANTIATE_TEST_SUITE_P(WithHumans, WholeGames,
                         ::testing::Values(GameCase{.humans = 2, .computers = 1, .seed = 11},
                                           GameCase{.humans = 1, .computers = 3, .seed = 12},
                                           GameCase{.humans = 9, .computers = 0, .seed = 13}),
                         CaseName);

// Goes through app::RunGame instead of ScriptedGame, so the program's own loop is covered. The
// platform first gets the script for a new game of two computer countries, then the auto player
// answers.
TEST(WholeGame, RunsFromTheProgramLoopToTheEnd) {
  platform::ScriptedPlatform platform;
  testing_support::ScriptNewGame(platform, 0, 2);
  testing_support::AutoPlayer player;
  // The auto player stops after a while; until then the game runs as a player
  // would meet it, from the title screen through the years.
  platform.autoResponder = [&player](const platform::Frame& f) -> std::optional<platform::Key> {
    if (player.keys >= 20000) return std::nullopt;
    return player(f);
  };
  app::Options options;
  options.seed = 3;
  app::Session session;
  // Starts at a value other than 0, so only a normal return from RunGame can count as success;
  // leaving by InputClosed is noted separately.
  int status = -1;
  bool inputEnded = false;
  try {
    status = app::RunGame(platform, options, session);
  } catch (const platform::InputClosed&) {
    inputEnded = true;
  }
  EXPECT_TRUE(status == 0 || inputEnded);
  // Without this, a program that returned 0 almost at once would pass the check above.
  EXPECT_GT(player.keys, 100);
}

}  // namespace

namespace {

// Records what the observers hear over a whole game.
class Witness : public game::YearObserver {
 public:
  void YearClosed(const game::Game& g, const game::YearEvents& events) override {
    years.push_back(g.state.Year);
    Count(g, events);
  }
  // The last year can end the game before it closes, so its departures are counted here too. A
  // departure reported both here and in YearClosed would count twice and fail the test.
  void GameEnded(game::Game& g, const game::YearEvents& lastYear) override {
    ++ends;
    Count(g, lastYear);
  }
  std::vector<int> years;
  int ends = 0;
  std::array<int, game::kRows> departures{};  // how often each country was said to leave
  int surrenders = 0;
  bool departedWhileInTheGame = false;

 private:
  void Count(const game::Game& g, const game::YearEvents& events) {
    for (int row = 1; row <= game::CountryCountOf(g); ++row) {
      const auto r = static_cast<size_t>(row);
      if (!events.leftTheGame[r]) continue;
      ++departures[r];
      if (events.surrendered[r]) ++surrenders;
      // By the time observers hear of a departure, the table must already show the country as out.
      if (g.table(row, Eliminated) != game::kOutOfTheGame) departedWhileInTheGame = true;
    }
  }
};

// Compares what the observer was told with the final table. The seeds must give games that end
// within 200 years, since departures can only be settled against a finished game.
TEST(YearObserver, HearsEveryClosedYearOnceAndEveryCountryLeaveOnce) {
  for (const GameCase c : {GameCase{.humans = 0, .computers = 2, .seed = 1},
                           GameCase{.humans = 0, .computers = 4, .seed = 3},
                           GameCase{.humans = 0, .computers = 9, .seed = 8}}) {
    testing_support::ScriptedGame scripted(
        {.humans = c.humans, .computers = c.computers, .seed = c.seed});
    Witness witness;
    scripted.game.observers.push_back(&witness);
    const testing_support::GameRun run = scripted.Play(200);
    ASSERT_TRUE(run.ended) << Describe(c) << ": the case needs a game that ends";
    EXPECT_EQ(witness.ends, 1) << Describe(c);
    // Closed years must run 1, 2, 3 and so on: a year left out or told twice shifts the entries
    // after it. Their number is not checked.
    for (size_t i = 0; i < witness.years.size(); ++i)
      EXPECT_EQ(witness.years[i], static_cast<int>(i) + 1) << Describe(c);
    const game::Game& g = scripted.game;
    int out = 0;
    for (int row = 1; row <= game::CountryCountOf(g); ++row) {
      const bool isOut = g.table(row, Eliminated) == game::kOutOfTheGame;
      out += isOut ? 1 : 0;
      EXPECT_EQ(witness.departures[static_cast<size_t>(row)], isOut ? 1 : 0)
          << Describe(c) << ": country " << row;
    }
    // At most one country may remain: with nine countries, eight or nine must be out.
    EXPECT_GE(out, game::CountryCountOf(g) - 1) << Describe(c);
    EXPECT_FALSE(witness.departedWhileInTheGame) << Describe(c);
    EXPECT_LE(witness.surrenders, out) << Describe(c);
  }
}

}  // namespace
