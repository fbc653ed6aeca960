// The end-of-year menu: its line, its keys and defaults, and the paths
// through saving, printing and ending.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "flow/cycle.hpp"
#include "persistence/persistence.hpp"
#include "support/temporary_directory.hpp"
#include "support/test_game.hpp"

namespace {

namespace fs = std::filesystem;
using game::EndOfYearMenu;
using persistence::kSavedGameFile;
using persistence_testing::ReadFile;
using persistence_testing::TemporaryDirectory;
using testing_support::TestGame;

const std::string kMenuLine = "Press <Enter> to Continue,  OR  <S>ave, <P>rint, or <E>nd.";

const std::string kSaveQuestion = "<D>isk, or <A>bort? _";
const std::string kContinueQuestion = "Would you like to <C>ontinue, or <E>nd ? _";
const std::string kEndQuestion = "Are you SURE that you want to End this game ?";

class EndOfYearMenuTest : public ::testing::Test {
 protected:
  EndOfYearMenuTest() : t(2, 1) {
    t.platform.keepTranscript = true;
    t.game.con.screen.MoveCursor(12, 17);
  }
  // Each key comes a moment after the game has asked for it, so that every
  // screen the game waits on is in the transcript.
  void TypeSlowly(const std::string& keys) {
    for (char c : keys) PressSlowly(platform::Key{static_cast<uint8_t>(c), 0});
  }
  void PressSlowly(platform::Key key) {
    last_ = std::max(last_, t.platform.now) + platform::Millis(1);
    t.platform.PressAt(last_, key);
  }
  // Runs the menu with the keys; it must return having read all of them.
  void RunMenu(const std::string& keys) {
    TypeSlowly(keys);
    EndOfYearMenu(t.game);
    EXPECT_EQ(t.platform.pendingKeys(), 0u);
  }
  // How many times row 15 came to show exactly this text.
  int TimesRow15Showed(const std::string& text) {
    int count = 0;
    bool before = false;
    for (const std::string& screen : t.platform.transcript) {
      std::string row = screen.substr(14 * 81, 80);
      row.erase(row.find_last_not_of(' ') + 1);
      if (row == text && !before) ++count;
      before = row == text;
    }
    return count;
  }
  bool ScreenShowed(const std::string& text) {
    for (const std::string& screen : t.platform.transcript)
      if (screen.find(text) != std::string::npos) return true;
    return false;
  }
  bool Saved() { return fs::exists(kSavedGameFile); }

  TemporaryDirectory directory;
  TestGame t;

 private:
  platform::Millis last_{0};
};

TEST_F(EndOfYearMenuTest, EnterContinues) {
  RunMenu("\r");
  EXPECT_EQ(t.Trimmed(15), kMenuLine);
  const std::string row = t.Row(15);
  EXPECT_EQ(t.CellAt(15, 1 + static_cast<int>(row.find("Enter"))).fg, 30);
  EXPECT_EQ(t.CellAt(15, 1 + static_cast<int>(row.find("S>"))).fg, 31);
  EXPECT_EQ(t.CellAt(15, 1 + static_cast<int>(row.find("P>"))).fg, 31);
  EXPECT_EQ(t.CellAt(15, 1 + static_cast<int>(row.find("E>"))).fg, 20);
  EXPECT_EQ(t.CellAt(15, 1 + static_cast<int>(row.find(">nd."))).fg, 15);
  EXPECT_FALSE(Saved());
}

TEST_F(EndOfYearMenuTest, OtherKeysAreIgnored) {
  // "-" is 13 once bit 5 is cleared, yet only Enter itself continues.
  TypeSlowly("x-1");
  PressSlowly(platform::Key{0, 72});
  RunMenu("\r");
}

TEST_F(EndOfYearMenuTest, SaveWithTheDefaultsSavesAndContinues) {
  RunMenu("s\r\r");
  ASSERT_TRUE(Saved());
  EXPECT_EQ(ReadFile(kSavedGameFile), persistence::SavedGameText(t.game));
  EXPECT_EQ(TimesRow15Showed(kSaveQuestion), 1);
  EXPECT_EQ(t.Trimmed(15), "Would you like to <C>ontinue, or <E>nd ? C");
}

TEST_F(EndOfYearMenuTest, TheSaveAnswersTakeBothCases) {
  const char* keys[] = {"SD\rC\r", "sd\rc\r", "s\rc\r", "S\rC\r"};
  for (const char* script : keys) {
    fs::remove_all(kSavedGameFile);
    RunMenu(script);
    EXPECT_TRUE(Saved()) << script;
  }
}

TEST_F(EndOfYearMenuTest, AbortAtTheSaveQuestionWritesNothing) {
  RunMenu("sa\rSA\r\r");
  EXPECT_FALSE(Saved());
  EXPECT_EQ(TimesRow15Showed(kMenuLine), 3);
}

TEST_F(EndOfYearMenuTest, OtherAnswersRepeatTheQuestions) {
  RunMenu("sx\rd\rq\rc\r");
  EXPECT_TRUE(Saved());
  EXPECT_EQ(TimesRow15Showed(kSaveQuestion), 2);
  EXPECT_EQ(TimesRow15Showed(kContinueQuestion), 2);
}

TEST_F(EndOfYearMenuTest, NoAtTheEndConfirmationGoesBackWhereItCameFrom) {
  // From the menu line back to the menu line; from the question after a save
  // back to that question.
  RunMenu("en\rs\re\rn\rc\r");
  EXPECT_EQ(TimesRow15Showed(kEndQuestion), 2);
  EXPECT_EQ(TimesRow15Showed(kMenuLine), 2);
  EXPECT_EQ(TimesRow15Showed(kContinueQuestion), 2);
  EXPECT_TRUE(Saved());
}

TEST_F(EndOfYearMenuTest, YesAtTheEndConfirmationEndsTheProgram) {
  for (const char* script : {"Ey\r", "ey\r", "s\re\ry\r"}) {
    TypeSlowly(script);
    try {
      EndOfYearMenu(t.game);
      ADD_FAILURE() << script << " did not end the program";
    } catch (const game::ProgramEnd& end) {
      EXPECT_EQ(end.status, 0) << script;
    }
    EXPECT_EQ(t.platform.pendingKeys(), 0u) << script;
  }
}

TEST_F(EndOfYearMenuTest, AFailedSaveReturnsToTheMenuLine) {
  // A directory in the saved game's place cannot be replaced.
  fs::create_directories(fs::path(kSavedGameFile) / "inside");
  RunMenu("s\r\r");
  EXPECT_TRUE(fs::is_directory(fs::path(kSavedGameFile) / "inside"));
  EXPECT_TRUE(ScreenShowed("Disk Error. Save not completed."));
  EXPECT_FALSE(ScreenShowed("Would you like to <C>ontinue"));
  EXPECT_EQ(t.Trimmed(15), kMenuLine);
}

TEST_F(EndOfYearMenuTest, PrintReturnsToAFreshMenuLine) {
  RunMenu("p\r");
  EXPECT_EQ(t.platform.printerCapture.finished, 1);
  EXPECT_EQ(t.platform.printerCapture.lines.size(), 4u + 3u);
  EXPECT_EQ(t.Trimmed(15), kMenuLine);
  EXPECT_EQ(TimesRow15Showed(kMenuLine), 2);
}

TEST_F(EndOfYearMenuTest, PrintWithThePrinterNotReady) {
  t.platform.printerCapture.ready = false;
  RunMenu("P\r");
  EXPECT_TRUE(t.platform.printerCapture.lines.empty());
  EXPECT_EQ(TimesRow15Showed("   >PRINTER NOT READY<"), 1);
  EXPECT_EQ(t.Trimmed(15), kMenuLine);
}

// An observer that hears the keys the menu ignores, and acts on "h" by
// covering the screen (and putting it back).
class KeyWitness : public game::YearObserver {
 public:
  void YearClosed(const game::Game&, const game::YearEvents&) override {}
  bool EndOfYearKey(game::Game& g, platform::Key key) override {
    heard += static_cast<char>(key.code);
    if (key.code != 'h') return false;
    const console::Screen before = g.con.screen;
    g.con.screen.Clear();
    console::Present(g.con);
    g.con.screen = before;
    return true;
  }
  std::string heard;
};

TEST_F(EndOfYearMenuTest, KeysTheMenuIgnoresGoToTheObserversAndOneThatActsShowsTheLineAgain) {
  KeyWitness witness;
  t.game.observers.push_back(&witness);
  RunMenu("xhp\r");
  EXPECT_EQ(witness.heard, "xh");
  // Drawn first, after "h", and after the printed report.
  EXPECT_EQ(TimesRow15Showed(kMenuLine), 3);
  EXPECT_EQ(t.Trimmed(15), kMenuLine);
  EXPECT_EQ(t.platform.printerCapture.finished, 1);
}

}  // namespace
