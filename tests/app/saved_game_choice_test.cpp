// --save FILE: the load question and the save use the chosen file in place of
// IHGAME.DAT, through the program's own loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/run.hpp"
#include "app/session.hpp"
#include "persistence/persistence.hpp"
#include "platform/scripted.hpp"
#include "support/temporary_directory.hpp"
#include "support/test_game.hpp"

namespace {

namespace fs = std::filesystem;
using persistence::kSavedGameFile;
using persistence_testing::ReadFile;
using persistence_testing::TemporaryDirectory;
using persistence_testing::WriteFile;
using testing_support::TestGame;

const char* const kChosen = "games/second.dat";

std::string SavedAtYear(int year) {
  TestGame saved(0, 2);
  saved.game.state.Year = static_cast<int16_t>(year);
  return persistence::SavedGameText(saved.game);
}

// Past the title, recall a saved game, sure, Enter for Disk; returns the
// title bar of the first screen after "Loading ..." and whether the file was
// missing. The keys run out at that screen's first prompt.
struct Recalled {
  bool missing = false;
  std::string yearBar;
};

Recalled RecallWith(const app::Options& options) {
  const std::string keys = "\ry\ry\r\r";
  std::size_t next = 0;
  Recalled recalled;
  platform::ScriptedPlatform platform;
  platform.autoResponder = [&](const platform::Frame& frame) -> std::optional<platform::Key> {
    if (platform::FrameRow(frame, 3).rfind("Can't find Save-Game file.", 0) == 0)
      recalled.missing = true;
    const std::string bar = platform::FrameRow(frame, 2);
    if (bar.find("Year") != std::string::npos) recalled.yearBar = bar.substr(bar.find("Year"), 7);
    if (next == keys.size() || recalled.missing) return std::nullopt;
    return platform::Key{static_cast<uint8_t>(keys[next++])};
  };
  app::Session session;
  EXPECT_THROW(app::RunGame(platform, options, session), platform::InputClosed);
  return recalled;
}

TEST(SavedGameChoice, TheLoadQuestionReadsTheChosenFileOnly) {
  TemporaryDirectory directory;
  fs::create_directory("games");
  app::Options options;
  options.seed = 1;
  options.save = kChosen;

  WriteFile(kSavedGameFile, SavedAtYear(3));
  const Recalled fromDefaultOnly = RecallWith(options);
  EXPECT_TRUE(fromDefaultOnly.missing);

  WriteFile(kChosen, SavedAtYear(6));
  const Recalled fromChosen = RecallWith(options);
  EXPECT_FALSE(fromChosen.missing);
  EXPECT_EQ(fromChosen.yearBar, "Year  7");

  options.save.reset();
  EXPECT_EQ(RecallWith(options).yearBar, "Year  4");
}

TEST(SavedGameChoice, TheSaveWritesTheChosenFileAndLeavesIHGAMEAlone) {
  TemporaryDirectory directory;
  fs::create_directory("games");
  WriteFile(kSavedGameFile, "another game");
  TestGame t(1, 1);
  t.game.savedGameFile = kChosen;
  ASSERT_TRUE(persistence::SaveGame(t.game));
  EXPECT_EQ(ReadFile(kChosen), persistence::SavedGameText(t.game));
  EXPECT_EQ(ReadFile(kSavedGameFile), "another game");
  EXPECT_EQ(std::distance(fs::directory_iterator("games"), fs::directory_iterator()), 1);
}

}  // namespace
