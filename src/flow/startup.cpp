// The title screen, the new-game dialogue and the Ctrl+Alt+Del message.
#include <string>
#include <string_view>

#include "console/prompts.hpp"
#include "flow/cycle.hpp"
#include "persistence/persistence.hpp"

namespace game {

namespace {

using enum CountryField;
using console::Console;

using console::kBlinkingYellow;

// Half the length goes left of column 40: a text of 16 characters starts at column 32 and ends at
// 47. Texts of up to 79 characters keep the start at column 1 or later.
void PrintCentred(Console& con, int row, std::string_view text, int foreground) {
  console::MoveCursor(con, row, 40 - static_cast<int>(text.size()) / 2);
  console::PrintHighlighted(con, text, foreground);
}

// Any other key is read and dropped, so keys pressed too early do not reach the dialogue that
// follows.
void WaitForEnterKey(Console& con) {
  while (console::WaitKey(con).code != platform::kEnter) {
  }
}

// Computer countries that do not play the classic game say so once, on the
// bottom row, which the game never clears.
void ShowOpponentLevels(Console& con, const Opponents& opponents) {
  // The label comes from the levels asked for, as the title is shown before SeatOpponents settles
  // the ones in play.
  const std::string label = LevelsLabel(opponents.requested);
  if (label.empty()) return;
  // A label of 20 characters fills columns 60 to 79, which leaves the last column of the row free.
  console::MoveCursor(con, 25, 80 - static_cast<int>(label.size()));
  console::PrintHighlighted(con, label, console::kYellow);
  console::SetNormalColors(con);
}

// Holds the start-up until Enter is pressed. The level label is drawn before the centred lines,
// and each of those sets its own cursor position, so the order of the lines does not matter to the
// layout.
void ShowTitleScreen(Console& con, const Opponents& opponents) {
  console::TitleBarFramed(con, std::string(29, ' ') + "IMPERIAL HELM PLUS");
  ShowOpponentLevels(con, opponents);
  PrintCentred(con, 9, "Quill Harbour Software International", console::kLightCyan);
  PrintCentred(con, 10, "Proudly Presents", console::kLightMagenta);
  console::MoveCursor(con, 11, 22);
  console::PrintText(con, " >>>>>>  IMPERIAL HELM ");
  console::PrintHighlighted(con, "PLUS", kBlinkingYellow);
  console::PrintText(con, "  <<<<<<", true);
  console::MoveCursor(con, 13, 19);
  console::SetColor(con, console::kLightGreen, console::kBlue);
  console::PrintText(con, "Converted from the Original QZ-180 Version", true);
  console::SetNormalColors(con);
  console::MoveCursor(con, 16, 28);
  console::PrintText(con, "Press <");
  console::PrintHighlighted(con, "Enter", kBlinkingYellow);
  console::PrintText(con, "> to Continue.", true);
  WaitForEnterKey(con);
}

// Rows 1 and 6 frame the dialogue; the second run starts on row 5 and, as
// it does not fit there, fills row 6.
void DrawDialogueFrame(Console& con) {
  console::ClearScreen(con);
  console::PrintRepeated(con, '*', 80, true);
  console::MoveCursor(con, 5, 65);
  console::PrintRepeated(con, '*', 80, true);
}

// Replaces the lower rule of the frame. It starts at the same place as DrawDialogueFrame does, so
// the run again lands on row 6; the two positions must change together. Human names are asked over
// a rule of '-', computer countries over one of '='.
void RuleRowSix(Console& con, uint8_t ch) {
  console::MoveCursor(con, 5, 65);
  console::PrintRepeated(con, ch, 80, true);
}

// Every question of the dialogue stands on row 3.
void AskOnRowThree(Console& con, std::string_view question) {
  console::ClearToLineEndAt(con, 3, 1);
  console::PrintText(con, question);
}

// A refusal shown on row 5 for five seconds, or until a key is pressed.
void ShowNotice(Console& con, std::string_view text) {
  // The row is cleared before the text, so no rest of a longer notice shows, and again after the
  // pause, so the next question stands alone.
  console::ClearToLineEndAt(con, 5, 1);
  console::PrintText(con, text);
  console::ShortPause(con, 5);
  console::ClearToLineEndAt(con, 5, 1);
}

// Takes two Yes answers to recall a game. A No to the second question wipes it from row 4 and
// leads to a new game, just as a No to the first does.
bool WantsSavedGame(Console& con) {
  AskOnRowThree(con, "Would you like to recall a SAVED Game ? ");
  if (!console::AskYesNo(con)) return false;
  console::ClearToLineEndAt(con, 4, 19);
  console::PrintText(con, "Are you Sure ?");
  if (console::AskYesNo(con)) return true;
  console::ClearToLineEndAt(con, 4, 19);
  return false;
}

void RestoreSavedGame(Game& game) {
  // The flag is raised before the tables are created and lowered once the file is loaded, so code
  // called in between can tell a restore from a new game.
  game.continuity.RestoringSavedGame = true;
  // The real count is not known until the file is read, so the tables are created for 9 countries,
  // the most the dialogue allows.
  game.state.CountryCount = 9;
  CreateTables(game);
  persistence::LoadGame(game);
  game.continuity.RestoringSavedGame = false;
}

// Row 4 goes first, so that the cursor ends at the start of row 3, where the callers print their
// next question.
void ClearQuestionRows(Console& con) {
  console::ClearToLineEndAt(con, 4, 1);
  console::ClearToLineEndAt(con, 3, 1);
}

// Prints at the cursor without clearing, which lets CustomizeScreen use it for the second line of
// a two-row question. The answer is stored as 1 or 0.
int16_t AnswerYesNo(Console& con, std::string_view question) {
  console::PrintText(con, question);
  return console::AskYesNo(con) ? 1 : 0;
}

int16_t AskOption(Console& con, std::string_view question) {
  ClearQuestionRows(con);
  return AnswerYesNo(con, question);
}

// Writes its heading over the asterisks of row 1. The subsidies question needs rows 3 and 4, so
// its first half is printed here and only the second half goes to AnswerYesNo; the other questions
// fit AskOption.
void CustomizeScreen(Game& game) {
  Console& con = game.con;
  console::MoveCursor(con, 1, 6);
  console::PrintText(con, "  CUSTOMIZE  ");
  ClearQuestionRows(con);
  console::PrintText(con, "Would you like Struggling Countries to be given", true);
  game.state.SubsidiesOption =
      AnswerYesNo(con, "Financial Assistance (Subsidies) by the World Market ? ");
  game.state.SinglePageBattleOption =
      AskOption(con, "Would you like to have a Single Page Battle Report ? ");
  game.state.DoubleCheckOption =
      AskOption(con, "Would you like to Engage the >Double Check< Feature ? ");
  ClearQuestionRows(con);
  console::EndLine(con);
  // The heading took columns 6 to 18; 32 asterisks from column 2 cover it and mend the frame.
  console::MoveCursor(con, 1, 2);
  console::PrintRepeated(con, '*', 32);
}

// Both counts, asked again until they make at least 2 countries.
void AskCountryCounts(Game& game) {
  Console& con = game.con;
  GameState& s = game.state;
  for (;;) {
    AskOnRowThree(con, "How Many HUMAN Countries ? ");
    s.HumanCount = console::AskDigit(con);
    // Nine humans fill every place, so the computer question is skipped.
    if (s.HumanCount == 9) {
      // A computer count left from a refused pair must not survive.
      s.ComputerCount = 0;
      s.CountryCount = 9;
      return;
    }
    // Humans and computers share 9 places: with 4 humans, up to 5 computers are accepted. A larger
    // answer repeats only this question, not the human count.
    const int most = 9 - HumanCountOf(game);
    int computers = 0;
    for (;;) {
      console::ClearToLineEndAt(con, 4, 17);
      AskOnRowThree(con, "How Many COMPUTER Countries ? ");
      computers = console::AskDigit(con);
      if (computers <= most) break;
      ShowNotice(con, "Maximum is" + console::PlainNumber(most) + "!");
    }
    s.ComputerCount = computers;
    s.CountryCount = s.HumanCount + s.ComputerCount;
    // No humans and 2 computers pass, while 1 human and 0 computers make 1 and send the players
    // back to the first question.
    if (s.CountryCount >= 2) return;
    ShowNotice(con, "You Must Have at Least 2 Countries !");
  }
}

// Humans take rows 1 to HumanCount, so the number in the question is also the country's row in the
// tables.
void AskHumanNames(Game& game) {
  Console& con = game.con;
  RuleRowSix(con, '-');
  for (int i = 1; i <= HumanCountOf(game); ++i) {
    console::ClearToLineEndAt(con, 3, 1);
    console::PrintText(con, "Name of HUMAN Country #");
    console::PrintNumber(con, i);
    console::PrintText(con, " :  ");
    game.CountryNames[static_cast<size_t>(i)] = console::AskText(con, 10);
  }
}

// Draws one of five entries from each of the two syllable lists; taking 1 from a draw of 1 to 5
// gives the index 0 to 4. The row digit at the end keeps two defaults apart even when their
// syllables are the same. It is a single character, which holds because rows stop at 9.
std::string DefaultComputerName(Game& game, int row) {
  const auto first = static_cast<size_t>(RandomUpTo(game, 5)) - 1;
  const auto second = static_cast<size_t>(RandomUpTo(game, 5)) - 1;
  return std::string(NameSyllables[0][first]) + NameSyllables[1][second] +
         static_cast<char>('0' + row);
}

void AskComputerCountry(Game& game, int j) {
  Console& con = game.con;
  // Computers follow the humans: with 3 humans, computer country 2 is row 5.
  const int row = HumanCountOf(game) + j;
  console::ClearToLineEndAt(con, 3, 1);
  console::PrintText(con, "Name of COMPUTER country #");
  console::PrintNumber(con, j);
  console::PrintText(con, ": ");
  // The default is built before the question is answered, so its two random draws are used up even
  // when a name is typed.
  game.CountryNames[static_cast<size_t>(row)] =
      console::AskTextOrDefault(con, 10, DefaultComputerName(game, row));
  console::ClearToLineEndAt(con, 4, 1);
  console::PrintText(con, "Choose :    <1> Defensive, <2> Regular, or <3> Agressive ? ");
  // Shifts the choices 1, 2 and 3 to -1, 0 and 1; Enter alone stands for 2 and stores 0.
  game.StartStrategy[static_cast<size_t>(row)] = console::AskDigitsOrDefault(con, 1, "2") - 2;
  console::ClearToLineEndAt(con, 4, 1);
}

void AskComputerCountries(Game& game) {
  RuleRowSix(game.con, '=');
  for (int j = 1; j <= static_cast<int>(game.state.ComputerCount); ++j) AskComputerCountry(game, j);
}

// The counts come first because the name loops run on them, and FillNewGame comes last, when names
// and start strategies are in place. Either loop is left out, with its rule on row 6, when its
// count is 0.
void NewGameDialogue(Game& game) {
  Console& con = game.con;
  AskOnRowThree(con, "Would you like to Customize ? ");
  if (console::AskYesNo(con)) CustomizeScreen(game);
  AskCountryCounts(game);
  CreateTables(game);
  if (game.state.HumanCount > 0) AskHumanNames(game);
  if (game.state.ComputerCount > 0) AskComputerCountries(game);
  FillNewGame(game);
}

// The computer countries, known once the game is set up or restored, take
// their levels; the planner plays its futures out on the year cycle.
// A restored game plays on at the levels its file holds, unless others were asked for.
void SeatOpponents(Game& game, bool restored) {
  Opponents& o = game.opponents;
  // ReadLevels is tried only for a restored game with no levels asked for; if it returns false,
  // levels are assigned after all. AssignLevels is given the computer rows: with 3 humans and 5
  // computers, rows 4 to 8.
  if (!(restored && o.requested.empty() && ReadLevels(game.continuity.Reserved, o)))
    AssignLevels(o, o.requested, HumanCountOf(game) + 1, CountryCountOf(game));
  // Written back whichever way the levels were found, so the continuity data agrees with the
  // levels in play.
  WriteLevels(o, game.continuity.Reserved);
  o.playOut = PlayOutFromTurn;
}

}  // namespace

void RunStartup(Game& game) {
  Console& con = game.con;
  console::SetNormalColors(con);
  console::ClearScreen(con);
  ShowTitleScreen(con, game.opponents);
  DrawDialogueFrame(con);
  const bool restored = WantsSavedGame(con);
  if (restored) {
    RestoreSavedGame(game);
  } else {
    NewGameDialogue(game);
  }
  // Must follow both branches, as it needs the human and country counts that either one sets.
  SeatOpponents(game, restored);
}

// Slides a window of 15 characters over the message, always printed at row 20, column 32. The
// blanks at both ends let the text come in from the right and leave the window empty at the end;
// the last 14 steps print fewer than 15 characters, all of them blanks.
void RebootTrapMessage(Console& con) {
  static const std::string message = std::string(15, ' ') + std::string(15, '.') +
                                     "I'm Sorry Olum, I can't allow you to do this right now.  "
                                     "Exit properly" +
                                     std::string(15, '.') + std::string(15, ' ');
  // 130 steps of 25 ms: the message takes about three seconds to pass.
  for (size_t k = 0; k < message.size(); ++k) {
    console::MoveCursor(con, 20, 32);
    console::PrintText(con, std::string_view(message).substr(k, 15));
    console::Delay(con, platform::Millis(25));
  }
}

}  // namespace game
