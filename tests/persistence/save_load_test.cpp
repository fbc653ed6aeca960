// SaveGame and LoadGame against the file system: the file written, a save
// that fails without harming the previous one, and the load dialogue.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "app/session.hpp"
#include "persistence/persistence.hpp"
#include "persistence/saved_game_file.hpp"
#include "support/temporary_directory.hpp"
#include "support/test_game.hpp"

namespace {

namespace fs = std::filesystem;
using enum game::CountryField;
using persistence::kSavedGameFile;
using persistence_testing::ReadFile;
using persistence_testing::TemporaryDirectory;
using persistence_testing::WriteFile;
using testing_support::TestGame;

// The temporary files beside the saved game: what a killed save leaves behind.
std::vector<std::string> TemporaryFiles() {
  std::vector<std::string> names;
  const std::string prefix = std::string(kSavedGameFile) + ".tmp-";
  for (const fs::directory_entry& entry : fs::directory_iterator("."))
    if (entry.path().filename().string().rfind(prefix, 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

bool ScreenShowed(const platform::ScriptedPlatform& platform, const std::string& text) {
  for (const std::string& screen : platform.transcript)
    if (screen.find(text) != std::string::npos) return true;
  return false;
}

class SaveGameTest : public ::testing::Test {
 protected:
  SaveGameTest() : t(2, 1) {
    t.game.state.Year = 6;
    t.Cell(3, Land) = 12345.5;
    t.platform.keepTranscript = true;
  }
  TemporaryDirectory directory;
  TestGame t;
};

TEST_F(SaveGameTest, WritesTheSavedGameText) {
  WriteFile(kSavedGameFile, "an older game");
  EXPECT_TRUE(persistence::SaveGame(t.game));
  EXPECT_EQ(ReadFile(kSavedGameFile), persistence::SavedGameText(t.game));
  EXPECT_EQ(t.Trimmed(15), "Saving ...");
  EXPECT_EQ(t.Trimmed(16), "");
  // Nothing but the saved game is left in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  EXPECT_EQ(fs::status(kSavedGameFile).permissions() & fs::perms::owner_write,
            fs::perms::owner_write);
}

struct FailingSave {
  const char* name;
  std::function<void()> arrange;
};

// Each way of failing keeps the previous saved game, leaves no partial file
// and shows the disk error for five seconds.
#ifndef __EMSCRIPTEN__  // the web build's file system knows no file size limit
TEST_F(SaveGameTest, AFailedSaveKeepsThePreviousOne) {
  const FailingSave cases[] = {
      {"the file cannot be written in full (file size limit)",
       [] {
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = 100;
         setrlimit(RLIMIT_FSIZE, &limit);
       }},
  };
  for (const FailingSave& failure : cases) {
    WriteFile(kSavedGameFile, "the previous game");
    rlimit previousLimit{};
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    const auto previousSignal = signal(SIGXFSZ, SIG_IGN);
    t.platform.transcript.clear();
    const auto start = t.platform.now;
    const int beeps = t.platform.beeps;

    failure.arrange();
    const bool saved = persistence::SaveGame(t.game);
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    signal(SIGXFSZ, previousSignal);

    EXPECT_FALSE(saved) << failure.name;
    EXPECT_EQ(ReadFile(kSavedGameFile), "the previous game") << failure.name;
    EXPECT_TRUE(ScreenShowed(t.platform, "Disk Error. Save not completed.")) << failure.name;
    EXPECT_EQ(t.platform.now - start, platform::Millis(5000)) << failure.name;
    EXPECT_EQ(t.platform.beeps, beeps + 1) << failure.name;
    EXPECT_EQ(t.Trimmed(16), "") << failure.name;
    EXPECT_EQ(t.game.con.screen.Foreground(), 15);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{}) << failure.name;
  }
}
#endif

TEST_F(SaveGameTest, AFailedRenameRemovesThePartialFile) {
  fs::create_directory(kSavedGameFile);
  fs::create_directory(fs::path(kSavedGameFile) / "inside");
  EXPECT_FALSE(persistence::SaveGame(t.game));
  EXPECT_TRUE(fs::is_directory(fs::path(kSavedGameFile) / "inside"));
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// A save killed between creating its temporary file and the rename leaves
// the file behind, under its process id in the names of earlier versions.
// Later saves, in a process that may have the same id, are not held up by it.
TEST_F(SaveGameTest, LeftoverTemporaryFilesNeverBlockASave) {
  const std::string oldStyle = std::string(kSavedGameFile) + ".tmp-" + std::to_string(getpid());
  const std::string newStyle = persistence::TemporaryNameFor(kSavedGameFile, 12345);
  WriteFile(oldStyle, "half a game");
  fs::create_directory(newStyle);
  for (int save = 0; save < 3; ++save) {
    t.game.state.Year = static_cast<int16_t>(6 + save);
    EXPECT_TRUE(persistence::SaveGame(t.game)) << "save " << save;
    EXPECT_EQ(ReadFile(kSavedGameFile), persistence::SavedGameText(t.game));
  }
  EXPECT_EQ(ReadFile(oldStyle), "half a game");
  std::vector<std::string> left = TemporaryFiles();
  std::sort(left.begin(), left.end());
  std::vector<std::string> leftovers = {newStyle, oldStyle};
  std::sort(leftovers.begin(), leftovers.end());
  EXPECT_EQ(left, leftovers);
}

// A player who keeps the saved game elsewhere (a synced folder) links to it:
// a save replaces the file the link leads to, beside it, and the link stays.
TEST_F(SaveGameTest, ASaveThroughALinkReplacesTheFileItLeadsTo) {
  fs::create_directories("synced/deeper");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* target;
  };
  const Case cases[] = {
      {"a relative link", [] { fs::create_symlink("synced/IHGAME.DAT", kSavedGameFile); },
       "synced/IHGAME.DAT"},
      {"a link to a link, read from its own folder",
       [] {
         fs::create_symlink("deeper/game.dat", "synced/link.dat");
         fs::create_symlink("synced/link.dat", kSavedGameFile);
       },
       "synced/deeper/game.dat"},
      {"an absolute link",
       [] { fs::create_symlink(fs::absolute("synced/abs.dat"), kSavedGameFile); },
       "synced/abs.dat"},
  };
  for (const Case& c : cases) {
    c.arrange();
    const fs::path link = fs::read_symlink(kSavedGameFile);
    for (const char* previous : {"", "the previous game"}) {
      if (*previous != '\0') WriteFile(c.target, previous);
      EXPECT_TRUE(persistence::SaveGame(t.game)) << c.what;
      EXPECT_TRUE(fs::is_symlink(kSavedGameFile)) << c.what;
      EXPECT_EQ(fs::read_symlink(kSavedGameFile), link) << c.what;
      EXPECT_EQ(ReadFile(c.target), persistence::SavedGameText(t.game)) << c.what;
    }
    for (const char* folder : {".", "synced", "synced/deeper"})
      for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
    fs::remove(kSavedGameFile);
  }
}

TEST_F(SaveGameTest, ALinkIntoAMissingFolderGivesTheDiskErrorAndStays) {
  fs::create_symlink("gone/IHGAME.DAT", kSavedGameFile);
  EXPECT_FALSE(persistence::SaveGame(t.game));
  EXPECT_TRUE(ScreenShowed(t.platform, "Disk Error. Save not completed."));
  EXPECT_TRUE(fs::is_symlink(kSavedGameFile));
  EXPECT_EQ(fs::read_symlink(kSavedGameFile), "gone/IHGAME.DAT");
  EXPECT_FALSE(fs::exists("gone"));
}

// Saves killed before their rename leave their temporary files; a later save
// removes those of its own name that nobody has touched for a minute, and
// nothing else. (The web build's tests run on node's file system, whose
// emscripten layer cannot set a time in the past.)
#ifndef __EMSCRIPTEN__
TEST_F(SaveGameTest, ASaveRemovesTheStaleTemporaryFilesOfKilledSaves) {
  // On the system's clock, as the save reads it.
  const auto age = [](const std::string& name, std::chrono::seconds seconds) {
    const timespec then{static_cast<time_t>(std::time(nullptr) - seconds.count()), 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
  };
  const std::string stale = persistence::TemporaryNameFor(kSavedGameFile, 1);
  const std::string staleToo = persistence::TemporaryNameFor(kSavedGameFile, 99999);
  const std::string fresh = persistence::TemporaryNameFor(kSavedGameFile, 2);
  const std::string staleFolder = persistence::TemporaryNameFor(kSavedGameFile, 3);
  const std::string staleLink = persistence::TemporaryNameFor(kSavedGameFile, 4);
  const std::string otherGame = persistence::TemporaryNameFor("OTHER.DAT", 1);
  const std::string notOurPattern = std::string(kSavedGameFile) + ".tmp-12345";
  for (const std::string& name :
       {stale, staleToo, fresh, otherGame, notOurPattern, std::string("keep.txt")})
    WriteFile(name, "half a game");
  fs::create_directory(staleFolder);
  fs::create_symlink("keep.txt", staleLink);
  for (const std::string& name :
       {stale, staleToo, otherGame, notOurPattern, staleFolder, std::string("keep.txt")})
    age(name, std::chrono::seconds(persistence::kStaleTemporaryAge + 5));
  age(fresh, std::chrono::seconds(persistence::kStaleTemporaryAge - 20));

  EXPECT_TRUE(persistence::SaveGame(t.game));
  EXPECT_EQ(ReadFile(kSavedGameFile), persistence::SavedGameText(t.game));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(staleToo));
  for (const std::string& kept :
       {fresh, otherGame, notOurPattern, staleFolder, std::string("keep.txt")})
    EXPECT_TRUE(fs::exists(kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(staleLink));
  EXPECT_EQ(ReadFile("keep.txt"), "half a game");
}
#endif

// Random numbers in a given order, the last repeated.
persistence::RandomBits Draws(std::vector<std::uint64_t> draws) {
  return [draws, next = std::size_t{0}]() mutable {
    return draws[std::min(next++, draws.size() - 1)];
  };
}

TEST_F(SaveGameTest, ATakenTemporaryNameIsDrawnAgain) {
  const std::string taken = persistence::TemporaryNameFor(kSavedGameFile, 1);
  WriteFile(taken, "another game's save in progress");
  EXPECT_TRUE(persistence::ReplaceFile(kSavedGameFile, "the new game", Draws({1, 1, 2})));
  EXPECT_EQ(ReadFile(kSavedGameFile), "the new game");
  EXPECT_EQ(ReadFile(taken), "another game's save in progress");
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{taken});
  EXPECT_NE(persistence::TemporaryNameFor(kSavedGameFile, 1),
            persistence::TemporaryNameFor(kSavedGameFile, 2));
}

TEST_F(SaveGameTest, ASaveFailsWhenEveryNameDrawnIsTaken) {
  const std::string taken = persistence::TemporaryNameFor(kSavedGameFile, 7);
  fs::create_directory(taken);
  WriteFile(kSavedGameFile, "the previous game");
  EXPECT_FALSE(persistence::ReplaceFile(kSavedGameFile, "the new game", Draws({7})));
  EXPECT_EQ(ReadFile(kSavedGameFile), "the previous game");
  EXPECT_TRUE(fs::is_directory(taken));
  EXPECT_EQ(TemporaryFiles().size(), 1u);
}

// A game as the start-up leaves it before LoadGame: tables for nine countries.
class LoadGameTest : public ::testing::Test {
 protected:
  LoadGameTest() : saved(1, 2) {
    saved.game.state.Year = 4;
    saved.game.state.SubsidiesOption = 1;
    saved.Cell(2, Treasury) = 987654321.5;
    game.state.CountryCount = 9;
    game.continuity.RestoringSavedGame = true;
    game::CreateTables(game);
    game.state.DoubleCheckOption = 1;
    game.con.screen.SetColor(15, 1);
    game.con.screen.Clear();
  }
  void WriteSavedGame() { WriteFile(kSavedGameFile, persistence::SavedGameText(saved.game)); }
  std::string Trimmed(int row) {
    std::string text = game.con.screen.RowText(row);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  const platform::Cell& CellAt(int row, int column) { return game.con.screen.CellAt(row, column); }

  TemporaryDirectory directory;
  TestGame saved;
  platform::ScriptedPlatform platform;
  game::Game game{platform};
};

TEST_F(LoadGameTest, RestoresTheSavedGame) {
  WriteSavedGame();
  platform.Type("x\rd\r");  // any answer but D or A asks again
  persistence::LoadGame(game);
  EXPECT_EQ(platform.pendingKeys(), 0u);
  EXPECT_EQ(persistence::SavedGameText(game), persistence::SavedGameText(saved.game));
  EXPECT_EQ(game.state.Year, 4);
  EXPECT_EQ(game.state.SubsidiesOption, 1);
  EXPECT_EQ(game.state.DoubleCheckOption, 0);
  EXPECT_EQ(Trimmed(3), "Loading ...");
  EXPECT_EQ(Trimmed(4), "");
}

TEST_F(LoadGameTest, TheLoadQuestionDefaultsToDisk) {
  WriteSavedGame();
  platform.keepTranscript = true;
  platform.PressAt(platform::Millis(1),
                   platform::Key{platform::kEnter});  // after the question shows
  persistence::LoadGame(game);
  EXPECT_EQ(game.table(2, Treasury), 987654321.5);
  EXPECT_TRUE(ScreenShowed(platform, "Load from <D>isk, or <A>bort ? "));
}

TEST_F(LoadGameTest, AbortAtTheLoadQuestionRestarts) {
  WriteSavedGame();
  platform.Type("a\r");
  EXPECT_THROW(persistence::LoadGame(game), game::ProgramRestart);
  EXPECT_EQ(game.state.CountryCount, 9);
}

TEST_F(LoadGameTest, AMissingFileOffersRetryOrRestart) {
  platform.Type("\r");
  platform.Press(platform::Key{0, 72});
  platform.Type("xA");
  EXPECT_THROW(persistence::LoadGame(game), game::ProgramRestart);
  EXPECT_EQ(platform.pendingKeys(), 0u);
  EXPECT_EQ(Trimmed(3), "Can't find Save-Game file.");
  EXPECT_EQ(Trimmed(4), "Press <Enter> to try again, or <A> to Abort & Restart Program.");
  EXPECT_EQ(CellAt(4, 8).fg, 30);   // Enter
  EXPECT_EQ(CellAt(4, 13).fg, 15);  // >
  EXPECT_EQ(CellAt(4, 33).fg, 20);  // A
  EXPECT_EQ(CellAt(4, 34).fg, 15);
}

struct BrokenFile {
  const char* name;
  std::function<void(const std::string&)> make;
};

TEST_F(LoadGameTest, OtherFailuresGiveTheGeneralMessage) {
  const BrokenFile cases[] = {
      {"wrong signature",
       [](const std::string& text) { WriteFile(kSavedGameFile, " 654321 " + text.substr(8)); }},
      {"truncated",
       [](const std::string& text) { WriteFile(kSavedGameFile, text.substr(0, text.size() / 2)); }},
      {"a directory", [](const std::string&) { fs::create_directory(kSavedGameFile); }},
      {"too large",
       [](const std::string& text) {
         WriteFile(kSavedGameFile, text + std::string(1 << 20, ' '));
       }},
      {"a FIFO", [](const std::string&) { mkfifo(kSavedGameFile, 0644); }},
      {"a country with no people, whose report would show immigrants as %NaN",
       [](const std::string& text) {
         const std::string population = "\r\n 1750000 \r\n";
         std::string broken = text;
         broken.replace(broken.find(population), population.size(), "\r\n 0 \r\n");
         WriteFile(kSavedGameFile, broken);
       }},
  };
  for (const BrokenFile& broken : cases) {
    fs::remove_all(kSavedGameFile);
    broken.make(persistence::SavedGameText(saved.game));
    platform.Type("\ra");
    EXPECT_THROW(persistence::LoadGame(game), game::ProgramRestart) << broken.name;
    EXPECT_EQ(Trimmed(3), "An ERROR has occurred while attempting to Restore the Game...")
        << broken.name;
    EXPECT_EQ(game.table(1, Treasury), 0.0) << broken.name;
  }
}

TEST_F(LoadGameTest, EnterAtTheErrorAsksTheLoadQuestionAgain) {
  platform.Type("\r\r");
  // The second time round the file is there.
  bool written = false;
  platform.autoResponder = [this, &written](const platform::Frame&) {
    if (!written) {
      EXPECT_EQ(Trimmed(3).substr(0, 31), "Load from <D>isk, or <A>bort ? ");
      EXPECT_EQ(Trimmed(4), "");
      WriteSavedGame();
      written = true;
    }
    return std::optional<platform::Key>(platform::Key{platform::kEnter});
  };
  persistence::LoadGame(game);
  EXPECT_TRUE(written);
  EXPECT_EQ(game.state.Year, 4);
}

// What a screen shows, in short: the title screen, the load question, a
// year's title bar, or something else.
std::string ScreenKind(const platform::Frame& frame) {
  if (platform::FrameRow(frame, 9).find("Quill Harbour") != std::string::npos) return "title";
  if (platform::FrameRow(frame, 3).rfind("Load from <D>isk, or <A>bort ? ", 0) == 0) return "load";
  const std::string bar = platform::FrameRow(frame, 2);
  if (bar.find("Year") != std::string::npos) return bar.substr(bar.find("Year"), 7);
  return "other";
}

// Through the program's own loop: Abort at the load question starts the
// program again at the title screen, and the game recalled then opens the
// year after the one it was saved in.
TEST(ProgramLoop, AbortRestartsAtTheTitleAndARecalledGamePlaysOnNextYear) {
  TemporaryDirectory directory;
  TestGame saved(0, 2);
  saved.game.state.Year = 6;
  WriteFile(kSavedGameFile, persistence::SavedGameText(saved.game));
  // Past the title, recall, sure; Abort at the load question; then the same
  // again with Enter, the default Disk. Each key is given when the game asks.
  const std::string keys = "\ry\ry\ra\r\ry\ry\r\r";
  std::vector<std::string> asked;
  size_t next = 0;
  platform::ScriptedPlatform platform;
  platform.autoResponder = [&](const platform::Frame& frame) -> std::optional<platform::Key> {
    const std::string kind = ScreenKind(frame);
    if (asked.empty() || asked.back() != kind) asked.push_back(kind);
    if (next == keys.size()) return std::nullopt;
    return platform::Key{static_cast<uint8_t>(keys[next++])};
  };
  app::Options options;
  options.seed = 1;
  // The keys run out at the first prompt of the recalled game's year.
  app::Session session;
  EXPECT_THROW(app::RunGame(platform, options, session), platform::InputClosed);
  EXPECT_EQ(next, keys.size());
  EXPECT_EQ(asked, (std::vector<std::string>{"title", "other", "load", "title", "other", "load",
                                             "Year  7"}));
}

}  // namespace
