// A catalog of year summaries for fixed seeds: any change that moves a
// number of the game shows up as a readable diff against tests/golden/.
// After an intended change, regenerate the files with
//   IH_UPDATE_GOLDEN=1 build/test_games --gtest_filter='*Golden*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scripted_games.hpp"

namespace {

constexpr int kYears = 40;

// Writes the year summary as it stands on the screen when a year closes.
class SummaryRows : public game::YearObserver {
 public:
  explicit SummaryRows(std::ostringstream& out) : out_(out) {}
  void YearClosed(const game::Game& g, const game::YearEvents&) override {
    for (int row = 2; row <= 4 + game::CountryCountOf(g); ++row) {
      if (row == 3) continue;  // the double rule
      std::string text = g.con.screen.RowText(row);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      out_ << text << "\n";
    }
  }

 private:
  std::ostringstream& out_;
};

// The summary screens of an all-computer game, year after year.
std::string SummaryCatalog(int countries, uint32_t seed) {
  testing_support::ScriptedGame scripted({.humans = 0, .computers = countries, .seed = seed});
  std::ostringstream out;
  SummaryRows rows(out);
  scripted.game.observers.push_back(&rows);
  if (scripted.Play(kYears).ended)
    out << "--- the game ended in year " << scripted.game.state.Year << "\n";
  return out.str();
}

std::string GoldenPath(const std::string& name) {
  const char* source = std::getenv("IH_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/golden/" + name;
}

struct GoldenCase {
  int countries;
  uint32_t seed;
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
  *os << c.countries << " computer countries, seed " << c.seed;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, YearSummariesMatchTheCatalog) {
  const GoldenCase c = GetParam();
  const std::string name =
      "computers" + std::to_string(c.countries) + "_seed" + std::to_string(c.seed) + ".txt";
  const std::string actual = SummaryCatalog(c.countries, c.seed);
  if (std::getenv("IH_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(GoldenPath(name), std::ios::binary) << actual;
    GTEST_SKIP() << "wrote " << GoldenPath(name);
  }
  std::ifstream file(GoldenPath(name), std::ios::binary);
  ASSERT_TRUE(file) << "missing " << GoldenPath(name);
  std::stringstream expected;
  expected << file.rdbuf();
  EXPECT_EQ(actual, expected.str())
      << "the year summaries of " << name
      << " changed; when the change of the game's numbers is intended, regenerate the catalog "
         "with IH_UPDATE_GOLDEN=1 test_games --gtest_filter='*Golden*'";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Golden,
                         ::testing::Values(GoldenCase{.countries = 3, .seed = 1},
                                           GoldenCase{.countries = 5, .seed = 2},
                                           GoldenCase{.countries = 9, .seed = 3}),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return "computers" + std::to_string(info.param.countries) + "_seed" +
                                  std::to_string(info.param.seed);
                         });

}  // namespace
