// Every game human players can save restores: human countries played to the
// extremes the prompts allow (loans at the credit limit, subsidies again and
// again, all the food bought or put on the market, everything repaid, the
// largest amounts typed), saved at the end of every year and read back.
// With IH_HUMAN_SAVES_DIR set, the saves are also written there, for the
// restored-game fuzzer's corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/numbers.hpp"
#include "persistence/persistence.hpp"
#include "support/auto_player.hpp"
#include "support/restored_game.hpp"
#include "support/scripted_games.hpp"

namespace {

using testing_support::GameSetup;

constexpr const char* kLargestAmount = "99999999999";  // the 11 digits an amount field takes

std::string RowText(const platform::Frame& frame, int row) {
  return platform::FrameRow(frame, row);
}

bool Shows(const platform::Frame& frame, std::string_view text) {
  for (int row = 1; row <= platform::kRows; ++row)
    if (RowText(frame, row).find(text) != std::string::npos) return true;
  return false;
}

// The whole number after a label anywhere on the screen (digits and commas).
std::optional<long long> NumberAfter(const platform::Frame& frame, std::string_view label) {
  for (int row = 1; row <= platform::kRows; ++row) {
    const std::string text = RowText(frame, row);
    const size_t at = text.find(label);
    if (at == std::string::npos) continue;
    std::string digits;
    for (size_t i = at + label.size(); i < text.size(); ++i) {
      const char c = text[i];
      if (c >= '0' && c <= '9') {
        digits += c;
      } else if (c != ',' && c != ' ' && c != '$') {
        break;
      } else if (c == ' ' && !digits.empty()) {
        break;
      }
    }
    if (!digits.empty() && digits.size() <= 18) return std::stoll(digits);
  }
  return std::nullopt;
}

// Answers the money and food prompts of a human turn at their extremes,
// drawing its choices from a generator of its own; a prompt that refuses the
// answer (it comes back unchanged) and every other prompt go to the auto
// player, which takes the defaults.
class ExtremePlayer {
 public:
  explicit ExtremePlayer(uint32_t seed) : draw_(seed) {}

  std::optional<platform::Key> operator()(const platform::Frame& frame) {
    ++keys;
    if (next_ < pending_.size()) return pending_[next_++];
    const std::string before =
        RowText(frame, frame.cursorRow).substr(0, static_cast<size_t>(frame.cursorColumn - 1));
    // Back at a prompt answered here, or at what the auto player typed into
    // it: the answer was refused, and the auto player goes on from there.
    const bool refused = frame.cursorRow == row_ && !before_.empty() &&
                         before.compare(0, before_.size(), before_) == 0;
    if (!refused) {
      before_.clear();
      tries_ = 0;
    }
    if (refused && !Menu(before)) {
      if (const std::optional<std::string> answer = Retry(frame, before, ++tries_)) {
        pending_.clear();
        next_ = 0;
        for (char c : *answer) pending_.push_back(platform::Key{static_cast<uint8_t>(c), 0});
        return pending_[next_++];
      }
    } else {
      if (const std::optional<std::string> answer = Answer(frame, before)) {
        row_ = frame.cursorRow;
        before_ = before;
        pending_.clear();
        next_ = 0;
        for (char c : *answer) pending_.push_back(platform::Key{static_cast<uint8_t>(c), 0});
        return pending_[next_++];
      }
    }
    return fallback_(frame);
  }

  long long keys = 0;

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(draw_) < p; }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(draw_); }
  static std::string Typed(long long amount) { return std::to_string(amount) + "\r"; }
  // The menus come back after every purchase, offer and subsidy; they are
  // answered every time, and left by chance.
  static bool Menu(const std::string& before) {
    return before.find("Type the Number of that Industry") != std::string::npos ||
           before.find("<1> to BUY Food") != std::string::npos;
  }

  // Another answer to a prompt that refused the last one. For the people:
  // the default (the population), then the reserve as shown (rounded), one
  // unit less, or nothing when less than a unit is left, then the most the
  // field takes.
  static std::optional<std::string> Retry(const platform::Frame& frame, const std::string& before,
                                          int tries) {
    if (before.find("for the Population ?") == std::string::npos) return std::nullopt;
    const std::string clear(1, static_cast<char>(platform::kCtrlX));
    const std::optional<long long> reserve = NumberAfter(frame, "TOTAL:");
    switch (tries) {
      case 1:
        return clear + "\r\r";
      case 2:
        if (reserve) return clear + Typed(*reserve);
        return std::nullopt;
      case 3:
        if (reserve) return clear + Typed(std::max(*reserve - 1, 0LL));
        return std::nullopt;
      case 4:
        return clear + "99999999\r";
      default:
        return std::nullopt;
    }
  }

  std::optional<std::string> Answer(const platform::Frame& frame, const std::string& before) {
    const auto asks = [&before](std::string_view text) {
      return before.find(text) != std::string::npos;
    };
    if (asks("take out a loan")) return std::string("y\r");
    if (asks("to Take (Max. =")) return std::string("\r\r");  // the most on offer
    if (asks("<1> Take More loan")) return std::string(Chance(0.6) ? "1\r" : "2\r");
    if (asks("to Pay Back ?")) {
      const std::optional<long long> treasury = NumberAfter(frame, "Your Treasury  :");
      if (treasury && Chance(0.5)) return Typed(*treasury);  // everything
      return std::string(kLargestAmount) + "\r";
    }
    if (asks("Type the Number of that Industry"))
      return std::to_string(Chance(0.95) ? Between(1, 3) : 0) + "\r";
    if (asks("Subsidize it")) return std::string(kLargestAmount) + "\r";
    if (asks("<1> to BUY Food")) return std::to_string(Between(0, 2)) + "\r";
    if (asks("From which Country")) return std::to_string(Between(0, 9)) + "\r";
    if (asks("in units")) {
      if (const std::optional<long long> most = NumberAfter(frame, "(Max. =")) return Typed(*most);
      return std::nullopt;
    }
    if (asks("Put on the Market")) {
      const std::optional<long long> reserve = NumberAfter(frame, "TOTAL:");
      if (reserve && Chance(0.7)) return Typed(*reserve);
      return std::string("99999999\r");
    }
    if (asks("What Price ?")) return std::to_string(Between(1, 999)) + "\r";
    if (asks("for the Population ?")) {
      if (Chance(0.3)) return std::string("99999999\r");
      return std::nullopt;
    }
    if (asks("Would You like to Spend ?") || asks("to Spend on"))
      return Chance(0.5) ? std::string(kLargestAmount) + "\r" : std::string("\r\r");
    return std::nullopt;
  }

  std::mt19937 draw_;
  testing_support::AutoPlayer fallback_;
  std::vector<platform::Key> pending_;
  size_t next_ = 0;
  int row_ = 0;
  std::string before_;
  int tries_ = 0;
};

bool HoldsNonFinite(const game::Game& g) {
  for (const auto& row : g.table.cells)
    for (double cell : row)
      if (!std::isfinite(cell)) return true;
  return false;
}

// Told of every closed year just before the end-of-year menu: saves the game
// as it stands and restores the file.
class SaveAndRestore : public game::YearObserver {
 public:
  explicit SaveAndRestore(std::string name) : name_(std::move(name)) {}
  void YearClosed(const game::Game& g, const game::YearEvents&) override {
    const std::string where = name_ + ", year " + std::to_string(g.state.Year);
    EXPECT_FALSE(HoldsNonFinite(g)) << where;
    const std::string text = persistence::SavedGameText(g);
    Keep(text, g.state.Year);
    testing_support::LoadTarget target;
    ++saves;
    if (!persistence::ReadSavedGame(text, target.game)) {
      ++refused;
      ADD_FAILURE() << where << ": refused";
      return;
    }
    testing_support::ExpectSameGame(g, target.game, where, &console::NormaliseThroughText);
  }
  int saves = 0;
  int refused = 0;

 private:
  void Keep(const std::string& text, int year) const {
    const char* dir = std::getenv("IH_HUMAN_SAVES_DIR");
    if (dir == nullptr || *dir == '\0') return;
    std::ofstream(std::string(dir) + "/" + name_ + "_year" + std::to_string(year) + ".dat",
                  std::ios::binary)
        << text;
  }
  std::string name_;
};

struct ExtremeGame {
  int humans;
  int computers;
  uint32_t seed;
};

class HumanSaves : public ::testing::TestWithParam<ExtremeGame> {};

constexpr int kYears = 40;
constexpr long long kKeys = 3000000;

TEST_P(HumanSaves, EverySaveOfExtremeHumanPlayRestores) {
  const ExtremeGame p = GetParam();
  const GameSetup setup{p.humans, p.computers, p.seed};
  testing_support::ScriptedGame scripted(setup, kKeys);
  ExtremePlayer player(p.seed);
  bool nonFiniteShown = false;
  std::string last;  // the screen where the keys ran out
  scripted.platform.autoResponder =
      [&](const platform::Frame& frame) -> std::optional<platform::Key> {
    if (Shows(frame, "Inf") || Shows(frame, "NaN")) nonFiniteShown = true;
    if (player.keys >= kKeys) {
      for (int row = 1; row <= platform::kRows; ++row) last += RowText(frame, row) + "\n";
      return std::nullopt;
    }
    return player(frame);
  };
  const std::string name = testing_support::Describe(setup);
  SaveAndRestore saver("h" + std::to_string(p.humans) + "c" + std::to_string(p.computers) +
                       "_seed" + std::to_string(p.seed));
  scripted.game.observers.push_back(&saver);
  const testing_support::GameRun run = scripted.Play(kYears);
  EXPECT_FALSE(run.inputClosed) << name << ": stuck at a prompt in year "
                                << scripted.game.state.Year << ":\n"
                                << last;
  EXPECT_FALSE(nonFiniteShown) << name;
  EXPECT_GT(saver.saves, 0) << name;
  EXPECT_EQ(saver.refused, 0) << name;
}

std::vector<ExtremeGame> Games() {
  std::vector<ExtremeGame> games;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const int humans = 2 + static_cast<int>(seed % 4);  // 2 to 5
    games.push_back({humans, static_cast<int>(seed % 3), 700 + seed});
  }
  return games;
}

std::string GameName(const ::testing::TestParamInfo<ExtremeGame>& info) {
  return std::to_string(info.param.humans) + "h" + std::to_string(info.param.computers) + "c_seed" +
         std::to_string(info.param.seed);
}

INSTANTIATE_TEST_SUITE_P(ExtremeHumanPlay, HumanSaves, ::testing::ValuesIn(Games()), GameName);

}  // namespace
