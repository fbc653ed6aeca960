/*
 * Plays a whole game with no person at the keys: the scripted platform asks a responder for each
 * key, and the responder passes the frame to the auto player. The same responder spots the
 * end-of-year menus, calls the callback there and stops giving keys once enough menus or too many
 * keys have gone by. Withheld keys end the run through an exception.
 */
#include "support/whole_game.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "game/cycle.hpp"
#include "support/auto_player.hpp"

namespace testing_support {

namespace {

// Far more keys than any year asks for: a game past it is stuck at a prompt.
constexpr long long kKeysPerYear = 20000;

bool IsEndOfYearMenu(const platform::Frame& frame) {
  return platform::FrameRow(frame, 15).rfind("Press <Enter> to Continue,  OR  <S>ave", 0) == 0;
}

}  // namespace

std::string Describe(const GameSetup& setup) {
  return std::to_string(setup.humans) + " human, " + std::to_string(setup.computers) +
         " computer, seed " + std::to_string(setup.seed);
}

int PlayYears(const GameSetup& setup, int maxYears,
              const std::function<void(const game::Game&)>& atMenu) {
  platform::ScriptedPlatform platform;
  ScriptNewGame(platform, setup.humans, setup.computers);
  game::Game g(platform);
  g.random.Seed(setup.seed);
  g.con.interruptHandler = game::RebootTrapMessage;
  AutoPlayer player;
  int menus = 0;
  int menuYear = -1;
  long long limit = kKeysPerYear;
  platform.autoResponder = [&](const platform::Frame& f) -> std::optional<platform::Key> {
    // A second prompt at the same year's menu must not count again, hence the comparison with the
    // year last counted.
    if (IsEndOfYearMenu(f) && g.state.Year != menuYear) {
      menuYear = g.state.Year;
      atMenu(g);
      if (++menus == maxYears) return std::nullopt;
      limit = player.keys + kKeysPerYear;
    }
    if (player.keys >= limit) return std::nullopt;
    return player(f);
  };
  try {
    game::RunStartup(g);
    game::RunYearCycle(g);
  } catch (const game::ProgramEnd&) {
  } catch (const platform::InputClosed&) {
    // Closed input is the normal end after maxYears menus; with fewer, the game still wanted a
    // key.
    if (menus < maxYears)
      ADD_FAILURE() << Describe(setup) << ": stuck at a prompt in year " << g.state.Year;
  }
  return menus;
}

}  // namespace testing_support
