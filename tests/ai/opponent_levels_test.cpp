// The levels as the options name them, the parameter table, and the tuned
// level's table keeping to what the rules can pay.
#include <gtest/gtest.h>

#include "ai/planner.hpp"
#include "model/opponents.hpp"

namespace {

using game::OpponentLevel;

TEST(OpponentLevels, AreReadOneForAllOrOneEach) {
  struct Case {
    const char* text;
    std::vector<OpponentLevel> levels;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"tuned", {OpponentLevel::kTuned}, false},
      {"classic,planner,tuned",
       {OpponentLevel::kClassic, OpponentLevel::kPlanner, OpponentLevel::kTuned},
       false},
      {"", {}, true},
      {"Tuned", {}, true},
      {"tuned,", {}, true},
      {",tuned", {}, true},
      {"tuned,,classic", {}, true},
      {"classic,classic,classic,classic,classic,classic,classic,classic,classic,classic", {}, true},
  };
  for (const Case& c : cases) {
    std::vector<OpponentLevel> levels;
    const std::string error = game::ParseLevels(c.text, levels);
    EXPECT_EQ(!error.empty(), c.refused) << c.text;
    if (!c.refused) {
      EXPECT_EQ(levels, c.levels) << c.text;
      EXPECT_EQ(game::LevelsText(levels), c.text);
    }
  }
}

TEST(OpponentLevels, RowsBeyondTheListStayClassic) {
  game::Opponents all;
  game::AssignLevels(all, {OpponentLevel::kPlanner}, 3, 6);
  game::Opponents each;
  game::AssignLevels(each, {OpponentLevel::kTuned, OpponentLevel::kPlanner}, 3, 6);
  for (int row = 0; row < game::kOpponentRows; ++row) {
    const auto r = static_cast<size_t>(row);
    EXPECT_EQ(all.level[r],
              row >= 3 && row <= 6 ? OpponentLevel::kPlanner : OpponentLevel::kClassic);
    const OpponentLevel expected = row == 3   ? OpponentLevel::kTuned
                                   : row == 4 ? OpponentLevel::kPlanner
                                              : OpponentLevel::kClassic;
    EXPECT_EQ(each.level[r], expected) << row;
  }
}

TEST(OpponentLevels, TheTitleLabelIsEmptyForClassicAndFitsForNine) {
  EXPECT_EQ(game::LevelsLabel({}), "");
  EXPECT_EQ(game::LevelsLabel({OpponentLevel::kClassic, OpponentLevel::kClassic}), "");
  EXPECT_EQ(game::LevelsLabel({OpponentLevel::kTuned}), " Opponents: tuned ");
  const std::string nine =
      game::LevelsLabel(std::vector<OpponentLevel>(9, OpponentLevel::kPlanner));
  EXPECT_EQ(nine, " Opponents: p,p,p,p,p,p,p,p,p ");
}

// The reserved settings of a saved game hold the levels; a classic game's
// settings stay as they were read (0 in every game the game starts).
TEST(OpponentLevels, TheSavedSettingsHoldTheLevels) {
  game::Opponents classic;
  game::ReservedSettings untouched = {0, 0, 0, 0};
  game::WriteLevels(classic, untouched);
  EXPECT_EQ(untouched, (game::ReservedSettings{0, 0, 0, 0}));
  game::ReservedSettings foreign = {5, 0, 7, 0};
  game::WriteLevels(classic, foreign);
  EXPECT_EQ(foreign, (game::ReservedSettings{5, 0, 7, 0}));
  EXPECT_FALSE(game::ReadLevels(foreign, classic));

  game::Opponents mixed;
  mixed.level[2] = OpponentLevel::kTuned;
  mixed.level[9] = OpponentLevel::kPlanner;
  mixed.thinkMs = 250;
  game::ReservedSettings saved{};
  game::WriteLevels(mixed, saved);
  game::Opponents restored;
  ASSERT_TRUE(game::ReadLevels(saved, restored));
  EXPECT_EQ(restored.level, mixed.level);
  EXPECT_EQ(restored.thinkMs, 250);
  // Back to classic: the settings no longer say tuned.
  game::WriteLevels(classic, saved);
  EXPECT_EQ(saved, (game::ReservedSettings{0, 0, 0, 0}));
}

// The tuned table gets no money the rules do not give: it is its own
// affordable form, and every constant is within its range.
TEST(OpponentLevels, TheTunedTablePaysItsWay) {
  const game::PolicyParameters& tuned = ai::TunedParameters();
  EXPECT_EQ(game::Affordable(tuned), tuned);
  EXPECT_EQ(tuned.turnStrategy, game::PolicyParameters::kOwnStrategy);
  game::PolicyParameters greedy;
  greedy.regularDefenseDivisor = 4;
  greedy.regularResearchDivisor = 1;
  greedy.regularKeep = 0.7;
  greedy.offerDivisor = 2;
  greedy.offerKeep = 0.75;
  const game::PolicyParameters paid = game::Affordable(greedy);
  EXPECT_LE(1 / paid.offerDivisor + paid.offerKeep, 1.0);
  EXPECT_LE(
      1 / paid.regularDefenseDivisor * (1 + 1 / paid.regularResearchDivisor) + paid.regularKeep,
      1.0);
}

}  // namespace
