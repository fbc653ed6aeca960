// A steady year of the game touches no heap: once the first year has filled
// the buffers the game reuses (the screen, the prompts' fields, the year
// tables) and the pictures it formats have been prepared (each the first
// time it is shown in the program, so the same game is played once before),
// every later year of an all-computer game allocates nothing, so a long game
// or a planner's many play-outs never wait on the allocator. The
// harness around it (the scripted platform, the auto player, the responder of
// the scripted games) is held to the same, or the count would be its own.
#include <gtest/gtest.h>

#include "support/allocation_counter.hpp"
#include "support/scripted_games.hpp"

namespace {

using testing_support::GameSetup;

class SteadyYearTest : public testing::TestWithParam<GameSetup> {};

TEST_P(SteadyYearTest, AllocatesNothingAfterTheFirstYear) {
  testing_support::ScriptedGame(GetParam()).Play(60);
  testing_support::ScriptedGame scripted(GetParam());
  testing_support::AllocationsPerYear counter;
  scripted.game.observers.push_back(&counter);
  const testing_support::GameRun run = scripted.Play(60);
  ASSERT_FALSE(run.inputClosed);
  ASSERT_GE(counter.years, 10) << "too short a game to tell";
  EXPECT_EQ(counter.allocations, 0) << counter.mostInAYear << " of them in year "
                                    << counter.yearOfMost + 1 << " of " << counter.years + 1;
}

INSTANTIATE_TEST_SUITE_P(ComputerGames, SteadyYearTest,
                         testing::Values(GameSetup{.computers = 2, .seed = 3},
                                         GameSetup{.computers = 5, .seed = 11},
                                         GameSetup{.computers = 9, .seed = 64}),
                         [](const testing::TestParamInfo<GameSetup>& info) {
                           return std::to_string(info.param.computers) + "Computers";
                         });

// The counter itself: a test that sees nothing would pass for any game.
TEST(AllocationCounterTest, CountsTheAllocationsOfThisThread) {
  const long long before = testing_support::Allocations();
  // Called directly, not through a new-expression, which may be left out.
  void* block = ::operator new(16);
  const long long after = testing_support::Allocations();
  ::operator delete(block);
  EXPECT_EQ(after - before, 1);
}

}  // namespace
