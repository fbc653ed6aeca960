// The title screen, the new-game dialogue and the Ctrl+Alt+Del message,
// played through the scripted backend. A dialogue is run until its key
// script runs dry, so a test sees the screen at the prompt where it stopped.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/screen.hpp"
#include "flow/cycle.hpp"
#include "platform/scripted.hpp"
#include "support/case_names.hpp"

namespace {

using enum game::CountryField;
using namespace std::chrono_literals;

const std::string kDoubleRules(80, static_cast<char>(console::kDoubleRule));

class Startup : public ::testing::Test {
 protected:
  // The seed makes the start-up's random draws repeat from run to run. The handler is what
  // TrapAtAPromptLeavesTheNextEchoOnRowTwenty triggers, and WasShown finds nothing unless the
  // transcript is kept.
  Startup() {
    game.random.Seed(3);
    game.con.interruptHandler = game::RebootTrapMessage;
    platform.keepTranscript = true;
  }
  // True when the start-up finished; false when it stopped waiting for a key.
  bool Run() {
    // A dry key script surfaces as InputClosed thrown out of the dialogue, so the screen and game
    // state stay as they were at that prompt. Calling Run again does not resume there: RunStartup
    // begins again at the title screen.
    try {
      game::RunStartup(game);
      return true;
    } catch (const platform::InputClosed&) {
      return false;
    }
  }
  std::string Row(int row) { return game.con.screen.RowText(row); }
  std::string At(int row, int column, size_t n) {
    // Columns are counted from 1, as on the screen, while substr counts from 0.
    return Row(row).substr(static_cast<size_t>(column - 1), n);
  }
  std::string Trimmed(int row) {
    std::string text = Row(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  const platform::Cell& CellAt(int row, int column) { return game.con.screen.CellAt(row, column); }
  // Some presented screen showed the text at the row and column.
  bool WasShown(int row, int column, std::string_view text) {
    for (const std::string& screen : platform.transcript) {
      // Each row takes 81 characters in a transcript entry, one more than its 80 cells, so row 5,
      // column 1 starts at 4 * 81 = 324.
      const size_t at = static_cast<size_t>(row - 1) * 81 + static_cast<size_t>(column - 1);
      if (screen.compare(at, text.size(), text) == 0) return true;
    }
    return false;
  }
  // Title screen passed, no saved game, no customizing.
  void ToTheCounts() { platform.Type("\rn\rn\r"); }

  // The platform has to be declared before the game: members are built in this order, and the game
  // is constructed on the platform.
  platform::ScriptedPlatform platform;
  game::Game game{platform};
};

// With no keys typed, Run stops at the title's own wait, so the finished title screen is what gets
// checked.
TEST_F(Startup, TitleScreenLayoutAndColours) {
  EXPECT_FALSE(Run());
  EXPECT_EQ(Row(1), kDoubleRules);
  EXPECT_EQ(Row(3), kDoubleRules);
  EXPECT_EQ(Row(25), kDoubleRules);
  EXPECT_EQ(Trimmed(2), std::string(29, ' ') + "IMPERIAL HELM PLUS");
  EXPECT_EQ(CellAt(2, 30).fg, 12);
  EXPECT_EQ(Trimmed(9), std::string(21, ' ') + "Quill Harbour Software International");
  EXPECT_EQ(CellAt(9, 22).fg, 11);
  EXPECT_EQ(Trimmed(10), std::string(31, ' ') + "Proudly Presents");
  EXPECT_EQ(CellAt(10, 32).fg, 13);
  EXPECT_EQ(Trimmed(11), std::string(21, ' ') + " >>>>>>  IMPERIAL HELM PLUS  <<<<<<");
  EXPECT_EQ(CellAt(11, 44).fg, 15);
  // After 21 blanks, one space, six arrows and two spaces, IMPERIAL starts in column 31 and PLUS
  // fills columns 45 to 48. Columns 44 and 49 are checked too, so a highlight one cell too wide
  // fails.
  EXPECT_EQ(CellAt(11, 45).fg, 30);  // "PLUS" blinks in yellow
  EXPECT_EQ(CellAt(11, 48).fg, 30);
  EXPECT_EQ(CellAt(11, 49).fg, 15);
  EXPECT_EQ(Trimmed(13), std::string(18, ' ') + "Converted from the Original QZ-180 Version");
  EXPECT_EQ(CellAt(13, 19).fg, 10);
  EXPECT_EQ(Trimmed(16), std::string(27, ' ') + "Press <Enter> to Continue.");
  EXPECT_EQ(CellAt(16, 34).fg, 15);
  // The highlight covers the word Enter alone: it starts in column 35, and the brackets in columns
  // 34 and 40 keep colour 15.
  EXPECT_EQ(CellAt(16, 35).fg, 30);
  EXPECT_EQ(CellAt(16, 40).fg, 15);
  EXPECT_EQ(CellAt(20, 5).bg, 1);
  EXPECT_EQ(game.con.screen.Foreground(), 15);
}

TEST_F(Startup, TitleWaitsForEnterThenFramesTheDialogue) {
  platform.Type("ny ");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Trimmed(9), std::string(21, ' ') + "Quill Harbour Software International");

  // The first script was used up and Run starts over, so the whole key sequence is typed again,
  // this time ending in Enter.
  platform.Type("ny \r");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Row(1), std::string(80, '*'));
  EXPECT_EQ(Trimmed(2), "");
  EXPECT_EQ(Trimmed(3), "Would you like to recall a SAVED Game ?");
  EXPECT_EQ(Trimmed(4), "");  // the keys before Enter answered nothing
  EXPECT_EQ(Trimmed(5), "");
  EXPECT_EQ(Row(6), std::string(80, '*'));
  EXPECT_EQ(Row(25), kDoubleRules);
}

TEST_F(Startup, RecallAsksForConfirmation) {
  platform.Type("\ry\r");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Trimmed(4), std::string(18, ' ') + "Are you Sure ?");
}

TEST_F(Startup, NoToAreYouSureGoesOnWithCustomize) {
  platform.Type("\ry\rn\r");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Trimmed(3), "Would you like to Customize ?");
  EXPECT_EQ(Trimmed(4), "");
  EXPECT_FALSE(game.continuity.RestoringSavedGame);
}

TEST_F(Startup, YesTwiceHandsOverToTheLoaderWithTablesForNine) {
  platform.Type("\ry\ry\r");
  // The result is ignored on purpose, since either outcome is acceptable here. What counts is that
  // the tables were set up for nine countries and the new-game questions were not reached.
  Run();  // the loader may stop at its own prompt
  EXPECT_EQ(game.state.CountryCount, 9);
  EXPECT_EQ(game.CountryNames[0], "World Mrkt");
  EXPECT_EQ(game.state.CountPicture, "###,###,###  ");
  EXPECT_NE(Trimmed(3), "Would you like to Customize ?");
}

// One point at which the customizing dialogue stops: the keys that lead there and the question
// rows 3 and 4 must then show. Each case's keys extend those of the case before by one answer.
struct CustomizeStop {
  const char* name;
  const char* keys;
  const char* row3;
  const char* row4;
};

void PrintTo(const CustomizeStop& c, std::ostream* os) {
  *os << c.name;
}

class CustomizeSteps : public Startup, public ::testing::WithParamInterface<CustomizeStop> {};

// The subsidies question fills both rows and the next one only row 3, so an empty row 4 in the
// second case proves that the old text was wiped.
TEST_P(CustomizeSteps, EachQuestionClearsRowsThreeAndFour) {
  platform.Type(GetParam().keys);
  EXPECT_FALSE(Run());
  EXPECT_EQ(At(1, 6, 13), "  CUSTOMIZE  ");
  EXPECT_EQ(Trimmed(3), GetParam().row3);
  EXPECT_EQ(Trimmed(4), GetParam().row4);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, CustomizeSteps,
    ::testing::Values(
        CustomizeStop{.name = "Subsidies",
                      .keys = "\rn\ry\r",
                      .row3 = "Would you like Struggling Countries to be given",
                      .row4 = "Financial Assistance (Subsidies) by the World Market ?"},
        CustomizeStop{.name = "SinglePageBattleReport",
                      .keys = "\rn\ry\ry\r",
                      .row3 = "Would you like to have a Single Page Battle Report ?",
                      .row4 = ""},
        CustomizeStop{.name = "DoubleCheck",
                      .keys = "\rn\ry\ry\rn\r",
                      .row3 = "Would you like to Engage the >Double Check< Feature ?",
                      .row4 = ""}),
    testing_support::ByName{});

TEST_F(Startup, CustomizeSetsTheOptionsAndCoversItsLabel) {
  // After Enter, no to the saved game and yes to customizing, the answers y, n, y must come back
  // as the options 1, 0, 1. Mixed answers show up an option stored in the wrong place.
  platform.Type("\rn\ry\ry\rn\ry\r");
  EXPECT_FALSE(Run());
  // Row 1 is all stars again, so the CUSTOMIZE label is gone once its questions are over.
  EXPECT_EQ(Row(1), std::string(80, '*'));
  EXPECT_EQ(Trimmed(3), "How Many HUMAN Countries ? _");
  EXPECT_EQ(game.state.SubsidiesOption, 1);
  EXPECT_EQ(game.state.SinglePageBattleOption, 0);
  EXPECT_EQ(game.state.DoubleCheckOption, 1);
}

TEST_F(Startup, NewGameWithoutCustomizeKeepsOptionsOffAndFillsTheTable) {
  ToTheCounts();
  // Two humans and one computer are named in that order; the last two Enters accept the computer's
  // default name and strategy.
  platform.Type("2\r1\rAnn\rBob\r\r\r");
  ASSERT_TRUE(Run());
  EXPECT_EQ(game.state.HumanCount, 2);
  EXPECT_EQ(game.state.ComputerCount, 1);
  EXPECT_EQ(game.state.CountryCount, 3);
  EXPECT_EQ(game.CountryNames[1], "Ann");
  EXPECT_EQ(game.CountryNames[2], "Bob");
  EXPECT_EQ(
      game.state.SubsidiesOption + game.state.SinglePageBattleOption + game.state.DoubleCheckOption,
      0);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(game.table(row, Treasury), 100000000);
  // Row 0 belongs to the World Market, which gets no starting treasury.
  EXPECT_EQ(game.table(0, Treasury), 0);
  EXPECT_EQ(game.state.Year, 0);
  EXPECT_EQ(Row(6), std::string(80, '='));
  EXPECT_EQ(platform.pendingKeys(), 0u);
}

TEST_F(Startup, HumanNamePromptUnderARowOfDashes) {
  ToTheCounts();
  platform.Type("2\r0\rAnn\r");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Row(3).substr(0, 40), "Name of HUMAN Country # 2  :  __________");
  EXPECT_EQ(Row(6), std::string(80, '-'));
  EXPECT_EQ(Trimmed(4), "");
}

TEST_F(Startup, NineHumansAreNotAskedForComputers) {
  ToTheCounts();
  platform.Type("9\r");
  // The names follow the 9 directly. If a computer count were still asked for, it would take the
  // first name's keys and the names below would no longer match.
  for (char name = 'A'; name <= 'I'; ++name) platform.Type(std::string(1, name) + "\r");
  ASSERT_TRUE(Run());
  EXPECT_EQ(game.state.CountryCount, 9);
  EXPECT_EQ(game.state.ComputerCount, 0);
  EXPECT_EQ(game.CountryNames[9], "I");
  for (int row = 1; row <= 9; ++row) EXPECT_EQ(game.table(row, Strategy), 0);
  // The computer dialogue draws row 6 with "=", so the dashes confirm that it never started.
  EXPECT_EQ(Row(6), std::string(80, '-'));
}

// A refused 0 + 1 leaves a computer count behind; nine humans must clear it,
// or a tenth country would be asked for.
TEST_F(Startup, NineHumansAfterARefusedPairHaveNoComputers) {
  ToTheCounts();
  platform.Type("0\r1\r9\r");
  for (char name = 'A'; name <= 'I'; ++name) platform.Type(std::string(1, name) + "\r");
  ASSERT_TRUE(Run());
  EXPECT_EQ(game.state.ComputerCount, 0);
  EXPECT_EQ(game.state.CountryCount, 9);
}

TEST_F(Startup, NoHumansGoStraightToComputerNames) {
  ToTheCounts();
  platform.Type("0\r2\r");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Row(3).substr(0, 41), "Name of COMPUTER country # 1 : __________");
  EXPECT_EQ(Row(6), std::string(80, '='));
}

TEST_F(Startup, ComputerNamesAndStrategies) {
  ToTheCounts();
  // Scripted draws fix the default names, which would otherwise vary with the generator.
  game.random.scripted = {2, 4, 5, 1, 3, 3};
  platform.Type("2\r3\rAnn\rBob\r");
  platform.Type("\r1\r");    // default name, defensive
  platform.Type("Zed\r\r");  // a typed name, Enter for regular
  platform.Type("\r7\r");    // default name, a digit outside 1 to 3
  ASSERT_TRUE(Run());
  // The default names end in the country's own number: two humans come first, so the computers are
  // countries 3 to 5.
  EXPECT_EQ(game.CountryNames[3], "Parmaton3");
  EXPECT_EQ(game.CountryNames[4], "Zed");
  EXPECT_EQ(game.CountryNames[5], "Compulia5");
  // The stored strategy is not the digit typed: 1 becomes -1, Enter becomes 0, and the
  // out-of-range 7 ends up as 5 with these draws.
  EXPECT_EQ(game.table(3, Strategy), -1);
  EXPECT_EQ(game.table(4, Strategy), 0);
  EXPECT_EQ(game.table(5, Strategy), 5);
  EXPECT_EQ(game.table(2, Strategy), 0);
  EXPECT_EQ(Trimmed(4), "");
}

TEST_F(Startup, StrategyQuestionOffersRegular) {
  ToTheCounts();
  platform.Type("1\r1\rAnn\r\r");
  EXPECT_FALSE(Run());
  EXPECT_EQ(Row(4).substr(0, 60), "Choose :    <1> Defensive, <2> Regular, or <3> Agressive ? _");
}

TEST_F(Startup, TooManyComputersShowTheMaximumForFiveSeconds) {
  ToTheCounts();
  // Nine countries is the limit, so three humans leave room for six computers and 7 is refused.
  platform.Type("3\r7\r");
  EXPECT_FALSE(Run());
  EXPECT_TRUE(WasShown(5, 1, "Maximum is 6 ! "));
  EXPECT_EQ(platform.now, 5000ms);
  EXPECT_EQ(Trimmed(5), "");
  EXPECT_EQ(Trimmed(3), "How Many COMPUTER Countries ? _");
}

TEST_F(Startup, AKeyCutsTheMaximumMessageShortAndReachesTheField) {
  ToTheCounts();
  platform.Type("3\r7\r");
  // The 2 arrives two seconds into the five-second message. It both ends the wait and becomes the
  // new computer count, which the Enter typed next completes; the remaining keys name three humans
  // and accept the defaults for two computers.
  platform.PressAt(2000ms, platform::Key{'2', 0});
  platform.Type("\rA\rB\rC\r\r\r\r\r");
  ASSERT_TRUE(Run());
  EXPECT_EQ(platform.now, 2000ms);
  EXPECT_EQ(game.state.ComputerCount, 2);
  EXPECT_EQ(game.state.CountryCount, 5);
}

// Human and computer counts that make fewer than two countries.
struct TooFewCase {
  const char* name;
  const char* keys;
};

void PrintTo(const TooFewCase& c, std::ostream* os) {
  *os << c.name;
}

class TooFewCountries : public Startup, public ::testing::WithParamInterface<TooFewCase> {};

TEST_P(TooFewCountries, AskTheHumanQuestionAgain) {
  ToTheCounts();
  platform.Type(GetParam().keys);
  // These answers come after the refused pair and must start with a human count, because both
  // questions are asked again.
  platform.Type("2\r0\rAnn\rBob\r");
  ASSERT_TRUE(Run());
  EXPECT_TRUE(WasShown(5, 1, "You Must Have at Least 2 Countries !"));
  // The clock reads the full five seconds even though the next answers were queued before the run
  // began.
  EXPECT_EQ(platform.now, 5000ms);
  EXPECT_EQ(game.state.HumanCount, 2);
  EXPECT_EQ(game.state.ComputerCount, 0);
  EXPECT_EQ(game.state.CountryCount, 2);
}

INSTANTIATE_TEST_SUITE_P(Startup, TooFewCountries,
                         ::testing::Values(TooFewCase{.name = "OneHumanAlone", .keys = "1\r0\r"},
                                           TooFewCase{.name = "OneComputerAlone", .keys = "0\r1\r"},
                                           TooFewCase{.name = "NoCountries", .keys = "0\r0\r"}),
                         testing_support::ByName{});

TEST_F(Startup, TrapAtAPromptLeavesTheNextEchoOnRowTwenty) {
  ToTheCounts();
  // The trap leaves the cursor at row 20, column 33, and the prompt does not move it back. The 2
  // is therefore echoed there, not in the question's field, yet it is still read as the human
  // count.
  platform.Interrupt();
  platform.Type("2\r0\rAnn\rBob\r");
  ASSERT_TRUE(Run());
  EXPECT_EQ(game.state.HumanCount, 2);
  EXPECT_EQ(At(20, 32, 15), " 2             ");
  EXPECT_EQ(CellAt(20, 33).fg, 10);
  EXPECT_EQ(platform.now, 3250ms);
}

// A backend that keeps the message window of every presented screen.
class WindowRecorder : public platform::ScriptedPlatform {
 public:
  void Present(const platform::Frame& frame) override {
    // Offset 31 is column 32, so the window covers columns 32 to 46 of row 20. The row is taken
    // from each frame as it is presented, so a step that is drawn but never presented is missing
    // from the list.
    windows.push_back(platform::FrameRow(frame, 20).substr(31, 15));
    ScriptedPlatform::Present(frame);
  }
  std::vector<std::string> windows;
};

TEST(RebootTrapMessage, ScrollsThe130CharactersThroughAFifteenColumnWindow) {
  const std::string text = "I'm Sorry Olum, I can't allow you to do this right now.  Exit properly";
  const std::string message = std::string(15, ' ') + std::string(15, '.') + text +
                              std::string(15, '.') + std::string(15, ' ');
  ASSERT_EQ(message.size(), 130u);
  WindowRecorder backend;
  console::Console con{backend};
  // A colour pair is chosen before the call so that the checks at the end can tell whether the
  // message gave the foreground back.
  console::SetColor(con, 14, 1);
  console::ClearScreen(con);

  game::RebootTrapMessage(con);

  ASSERT_EQ(backend.windows.size(), 130u);
  for (size_t k = 0; k < 130; ++k) {
    std::string expected = message.substr(k, 15);
    // From step 117 on, fewer than 15 characters are left, and substr returns only those. The
    // window must still be blanked to its full width, so the expected text is padded.
    expected.resize(15, ' ');
    EXPECT_EQ(backend.windows[k], expected) << "step " << k + 1;
  }
  // The text starts after 15 blanks and 15 dots, hence offset 30. "Exit properly" is 57 characters
  // into it, at 30 + 57 = 87, followed by the first two closing dots.
  EXPECT_EQ(backend.windows[30], "I'm Sorry Olum,");
  EXPECT_EQ(backend.windows[87], "Exit properly..");
  // 130 steps of 25 ms each make 3250 ms.
  EXPECT_EQ(backend.now, 3250ms);
  EXPECT_EQ(con.screen.CursorRow(), 20);
  EXPECT_EQ(con.screen.CursorColumn(), 33);
  EXPECT_EQ(con.screen.Foreground(), 14);
  EXPECT_EQ(con.screen.CellAt(20, 40).fg, 14);
}

}  // namespace
