// --opponents and --think: what is taken, what is refused and why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.hpp"

namespace {

using game::OpponentLevel;

// Each list is parsed alone and its error compared as a whole, so rewording a message in the
// parser fails here; an empty error means the list was taken.
TEST(OpponentOptions, AreCheckedBeforeAnythingStarts) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: taken
  };
  // The limits are tried from both sides: 30000 is taken, 30001 and -5 are refused. Two levels in
  // a tournament need --countries=2, since a list must name one level or as many as there are
  // countries.
  const std::vector<Case> cases = {
      {{"--opponents=tuned"}, ""},
      {{"--opponents", "planner,classic", "--think=0"}, ""},
      {{"--think=30000"}, ""},
      {{"--opponents=strong"},
       "bad value for --opponents: 'strong' (a level is classic, tuned or planner)"},
      {{"--think=30001"}, "bad value for --think: '30001' (0 to 30000 milliseconds)"},
      {{"--think=-5"}, "bad value for --think: '-5' (0 to 30000 milliseconds)"},
      {{"--replay=game.rec", "--opponents=tuned"},
       "--opponents and --think do not go with --replay: the recording holds them"},
      {{"--tournament=5", "--opponents=tuned,classic"},
       "--opponents names 2 countries: give one level for all, or --countries 2"},
      {{"--tournament=5", "--countries=2", "--opponents=tuned,classic"}, ""},
  };
  for (const Case& c : cases) {
    const app::ParsedOptions parsed = app::ParseOptions(c.args);
    EXPECT_EQ(parsed.error, c.error) << c.args.front();
  }
  // The levels must come back in the order given, planner before tuned.
  const app::ParsedOptions taken = app::ParseOptions({"--opponents=planner,tuned", "--think=7"});
  EXPECT_EQ(taken.options.opponents,
            (std::vector<OpponentLevel>{OpponentLevel::kPlanner, OpponentLevel::kTuned}));
  EXPECT_EQ(taken.options.thinkMs, 7);
}

}  // namespace
