/*
 * Runs small scripted games through the military functions that remove countries, both in the pass
 * at a year's end and during a turn, then compares the table, the screen rows and the keys left
 * over. A test first arranges the country rows and queues its keys, then makes the call; the
 * number of keys still pending tells how many prompts waited. A decided game ends the call with an
 * exception, so results are read after catching it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "military/military.hpp"
#include "support/case_names.hpp"
#include "support/test_game.hpp"

namespace {

using enum game::CountryField;

const std::string kPrompt = "Please Press <Enter> to Continue.";
const std::string kAllDestroyed =
    "But ... ALL COUNTRIES HAVE BEEN DESTROYED !!! The World Market has moved in to take over.";
const std::string kWinner =
    "Is The Winner !!! All Other Countries Have Been Taken Over !!! Congratulations!!";

class Eliminations : public ::testing::Test {
 protected:
  // 50000 people is below the limit of 100000. Land is left alone, so a test that needs a certain
  // share-out sets it separately.
  void Destroy(testing_support::TestGame& t, int c) { t.Cell(c, Population) = 50000; }
  std::string Destroyed(const std::string& name) {
    return name + " Has Been Destroyed !! The few remaining civilians have fled !!";
  }
};

struct ThresholdCase {
  const char* name;
  double population;
  double land;
  bool destroyed;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside the
// struct; without it a failing case is printed as raw bytes.
void PrintTo(const ThresholdCase& c, std::ostream* os) {
  *os << c.name;
}

class DestructionTest : public Eliminations, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(DestructionTest, BothPopulationAndLandMustBeAboveTheLimits) {
  testing_support::TestGame t(3, 0);
  t.Cell(2, Population) = GetParam().population;
  t.Cell(2, Land) = GetParam().land;
  // A removal waits at its prompt and a survivor does not, so with the key queued only for
  // removals, zero pending keys is right for both.
  if (GetParam().destroyed) t.platform.Enter();
  military::EliminationPass(t.game);
  EXPECT_EQ(t.Cell(2, Eliminated), GetParam().destroyed ? game::kOutOfTheGame : game::kInTheGame);
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
  if (GetParam().destroyed) {
    EXPECT_EQ(t.Trimmed(1), Destroyed("Bravo"));
    EXPECT_EQ(t.Trimmed(2), "Any remaining land has been taken by the other Countries.");
    EXPECT_EQ(t.Trimmed(3), kPrompt);
  } else {
    EXPECT_EQ(t.Trimmed(1), "");
  }
}

// Each case tests one figure while the other stays sound. The limit itself still fails: 100000
// people or 500 land destroy a country, 100001 or 501 keep it.
INSTANTIATE_TEST_SUITE_P(
    Limits, DestructionTest,
    ::testing::Values(
        ThresholdCase{
            .name = "PopulationAtTheLimit", .population = 100000, .land = 10000, .destroyed = true},
        ThresholdCase{.name = "PopulationAboveTheLimit",
                      .population = 100001,
                      .land = 10000,
                      .destroyed = false},
        ThresholdCase{
            .name = "LandAtTheLimit", .population = 1750000, .land = 500, .destroyed = true},
        ThresholdCase{
            .name = "LandAboveTheLimit", .population = 1750000, .land = 501, .destroyed = false}),
    testing_support::ByName{});

TEST_F(Eliminations, LandIsSharedInWholeParts) {
  testing_support::TestGame t(4, 0);
  Destroy(t, 4);
  // Divided among three survivors, 1000 gives 333 each, hence 10333; the remaining 1 goes to
  // nobody.
  t.Cell(4, Land) = 1000;
  t.Cell(4, FoodOfferUnits) = 7000;
  t.platform.Enter();
  military::EliminationPass(t.game);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(t.Cell(c, Land), 10333) << c;
  EXPECT_EQ(t.Cell(4, Land), 1000);  // its row keeps its last values
  EXPECT_EQ(t.Cell(4, FoodOfferUnits), 0);
  EXPECT_EQ(t.game.continuity.EliminationPassEnd, 4);
}

TEST_F(Eliminations, LastCountryLeftWinsEvenIfItWouldFailItself) {
  testing_support::TestGame t(2, 0);
  Destroy(t, 1);
  t.Cell(1, Land) = 400;
  // These 10 people would fail the test even after the land grows to 700. Country 2 still wins,
  // because the pass ends once it is the only active country.
  t.Cell(2, Population) = 10;
  t.Cell(2, Land) = 300;
  // This Enter is expected to stay queued: with the game decided, row 3 names the winner where the
  // prompt would otherwise stand.
  t.platform.Enter();
  EXPECT_THROW(military::EliminationPass(t.game), game::ProgramEnd);
  EXPECT_EQ(t.Cell(2, Land), 700);
  EXPECT_EQ(t.Cell(2, Eliminated), game::kInTheGame);
  EXPECT_EQ(t.Trimmed(1), Destroyed("Alpha"));
  EXPECT_EQ(t.Trimmed(3), "Bravo");
  EXPECT_EQ(t.Row(4), kWinner);
  // The winner's lines are the last output: no key is waited for after them.
  EXPECT_EQ(t.platform.pendingKeys(), 1u);
}

TEST_F(Eliminations, LastActiveCountryDestroyedBesideASurrenderingOneEndsWithNobody) {
  testing_support::TestGame t(3, 0);
  Destroy(t, 1);
  // A surrendering country is not active, so it neither wins nor receives any of country 1's land.
  t.Cell(2, Eliminated) = game::kSurrendering;
  t.Cell(3, Eliminated) = game::kOutOfTheGame;
  t.platform.Enter();
  EXPECT_THROW(military::EliminationPass(t.game), game::ProgramEnd);
  EXPECT_EQ(t.Trimmed(1), Destroyed("Alpha"));
  // The message has 89 characters and a row holds 80, so the whole of row 3 is joined to the tail
  // on row 4.
  EXPECT_EQ(t.Row(3) + t.Trimmed(4), kAllDestroyed);
  EXPECT_EQ(t.Cell(2, Land), 10000);
  EXPECT_EQ(t.platform.pendingKeys(), 1u);  // the message is the last output
}

TEST_F(Eliminations, SurrenderingCountryLeavesAndItsLandIsDivided) {
  testing_support::TestGame t(3, 0);
  t.Cell(2, Eliminated) = game::kSurrendering;
  t.platform.Enter();
  military::EliminationPass(t.game);
  EXPECT_EQ(t.Cell(2, Eliminated), game::kOutOfTheGame);
  EXPECT_EQ(t.Cell(1, Land), 15000);
  EXPECT_EQ(t.Cell(3, Land), 15000);
  EXPECT_EQ(t.Trimmed(1), "");
  EXPECT_EQ(t.Trimmed(2), "Bravo Has SURRENDERED !!");
  EXPECT_EQ(t.Trimmed(3), "     Its remaining land will be divided up.");
  EXPECT_EQ(t.Trimmed(4), kPrompt);
}

TEST_F(Eliminations, SurrenderingCountryGetsNoLandFromAnEarlierRemoval) {
  testing_support::TestGame t(4, 0);
  Destroy(t, 1);
  t.Cell(1, Land) = 400;
  t.Cell(3, Eliminated) = game::kSurrendering;
  // One key for each removal. Country 1's 400 is split between 2 and 4 only, 200 each; country 3
  // then leaves with its own 10000, which adds 5000 each.
  t.platform.Type("\r\r");
  military::EliminationPass(t.game);
  EXPECT_EQ(t.Cell(3, Land), 10000);
  EXPECT_EQ(t.Cell(2, Land), 10000 + 200 + 5000);
  EXPECT_EQ(t.Cell(4, Land), 10000 + 200 + 5000);
  EXPECT_EQ(t.Cell(3, Eliminated), game::kOutOfTheGame);
}

TEST_F(Eliminations, SurrenderingCountryThatIsDestroyedShowsOnlyTheDestruction) {
  testing_support::TestGame t(3, 0);
  t.Cell(2, Eliminated) = game::kSurrendering;
  // Both reasons now apply to country 2. Destruction takes precedence and puts it out of the game,
  // so no surrender notice follows and one Enter is enough.
  Destroy(t, 2);
  t.platform.Enter();
  military::EliminationPass(t.game);
  EXPECT_EQ(t.Trimmed(1), Destroyed("Bravo"));
  EXPECT_EQ(t.Trimmed(3), kPrompt);
  EXPECT_EQ(t.Trimmed(4), "");
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
}

TEST_F(Eliminations, PassStartsOnAClearedScreenAndSkipsTheEliminated) {
  testing_support::TestGame t(3, 0);
  t.game.con.screen.MoveCursor(10, 1);
  t.game.con.screen.WriteItem("old text");
  t.Cell(2, Eliminated) = game::kOutOfTheGame;
  Destroy(t, 2);
  military::EliminationPass(t.game);
  EXPECT_EQ(t.Trimmed(10), "");
  EXPECT_EQ(t.Trimmed(1), "");
}

// Country 1's people vanished during its turn; country 3 would fail the
// destruction test, country 2 is surrendering, 4 and 5 are sound.
class MidYear : public Eliminations {
 protected:
  MidYear() {
    t.game.con.screen.MoveCursor(1, 1);
    t.game.con.screen.WriteItem("report message");
    // The prompt must appear at this cursor position with row 1 intact: a removal during a turn
    // keeps the screen, whereas the year's end pass clears it.
    t.game.con.screen.MoveCursor(3, 1);
    t.Cell(2, Eliminated) = game::kSurrendering;
    Destroy(t, 3);
  }
  testing_support::TestGame t{5, 0};
};

TEST_F(MidYear, BeforeTheFirstEndOfYearPassOnlyTheCurrentCountryGoes) {
  t.platform.Enter();
  military::EliminateCountry(t.game, 1, true);
  EXPECT_EQ(t.Cell(1, Eliminated), game::kOutOfTheGame);
  EXPECT_EQ(t.Cell(2, Eliminated), game::kSurrendering);
  EXPECT_EQ(t.Cell(3, Eliminated), game::kInTheGame);
  EXPECT_EQ(t.Cell(3, Land), 13333);  // countries 3, 4 and 5 share the land
  EXPECT_EQ(t.Cell(2, Land), 10000);
  EXPECT_EQ(t.Trimmed(1), "report message");
  EXPECT_EQ(t.Trimmed(3), kPrompt);
  EXPECT_EQ(t.game.continuity.MidYearRemoval, 1);
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
}

TEST_F(MidYear, AfterAnEndOfYearPassHigherDestroyedCountriesGoAtOnceButNobodySurrenders) {
  // Stands for a pass already made over all five countries. It makes the removal of country 1 go
  // on to test the higher numbers for destruction.
  t.game.continuity.EliminationPassEnd = 5;
  t.platform.Type("\r\r");
  military::EliminateCountry(t.game, 1, true);
  EXPECT_EQ(t.Cell(3, Eliminated), game::kOutOfTheGame);
  EXPECT_EQ(t.Cell(2, Eliminated), game::kSurrendering);
  // Country 1's 10000 gives 3333 each to countries 3, 4 and 5. Country 3 then falls holding 13333,
  // and half of that, cut to 6666, goes to country 4.
  EXPECT_EQ(t.Cell(4, Land), 10000 + 3333 + 6666);
  EXPECT_EQ(t.Trimmed(1), "report message");
  EXPECT_EQ(t.Trimmed(3), kPrompt);
  EXPECT_EQ(t.Trimmed(4), Destroyed("Charlie"));
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
}

TEST_F(MidYear, LowerNumberedCountriesAreNotExamined) {
  t.game.continuity.EliminationPassEnd = 5;
  // Makes country 3 sound again, so that a second prompt could come only from country 1 being
  // examined.
  t.Cell(3, Population) = 1750000;
  Destroy(t, 1);
  t.platform.Enter();
  military::EliminateCountry(t.game, 2, true);
  EXPECT_EQ(t.Cell(1, Eliminated), game::kInTheGame);
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
}

TEST_F(MidYear, TheNextEndOfYearPassTurnsTheSurrenderTestBackOn) {
  // One Enter is for country 1 in the first call; the other two are for countries 2 and 3 in the
  // pass.
  t.platform.Type("\r\r\r");
  military::EliminateCountry(t.game, 1, true);
  military::EliminationPass(t.game);
  EXPECT_EQ(t.game.continuity.MidYearRemoval, 0);
  EXPECT_EQ(t.Cell(2, Eliminated), game::kOutOfTheGame);
  EXPECT_EQ(t.Cell(3, Eliminated), game::kOutOfTheGame);
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
}

struct ActiveCase {
  const char* name;
  std::vector<double> eliminated;  // countries 1 to N
  int count;
  int last;
};

void PrintTo(const ActiveCase& c, std::ostream* os) {
  *os << c.name;
}

class ActiveCountries : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(ActiveCountries, OnlyZeroCountsAsActive) {
  const ActiveCase& c = GetParam();
  testing_support::TestGame t(static_cast<int>(c.eliminated.size()), 0);
  for (size_t i = 0; i < c.eliminated.size(); ++i)
    t.Cell(static_cast<int>(i + 1), Eliminated) = c.eliminated[i];
  EXPECT_EQ(military::CountActiveCountries(t.game), c.count);
  // The result is a country number, not a position among the active ones: with 1 and 4 active the
  // count is 2 and the last is 4. Zero means nobody is active.
  EXPECT_EQ(military::LastActiveCountry(t.game), c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActiveCountries,
    ::testing::Values(ActiveCase{.name = "SurrenderingAndOutAreNotActive",
                                 .eliminated = {game::kInTheGame, game::kSurrendering,
                                                game::kOutOfTheGame, game::kInTheGame},
                                 .count = 2,
                                 .last = 4},
                      ActiveCase{
                          .name = "LastActiveBeforeASurrendering",
                          .eliminated = {game::kInTheGame, game::kInTheGame, game::kSurrendering},
                          .count = 2,
                          .last = 2},
                      ActiveCase{.name = "NoneActive",
                                 .eliminated = {game::kOutOfTheGame, game::kSurrendering},
                                 .count = 0,
                                 .last = 0}),
    testing_support::ByName{});

}  // namespace
