// The end-of-year menu: continue, save, print or end.
#include <string>
#include <string_view>

#include "console/prompts.hpp"
#include "flow/cycle.hpp"
#include "flow/year_tables.hpp"
#include "persistence/persistence.hpp"

namespace game {

namespace {

using console::Console;
using console::kBlinkingLightRed;
using console::kBlinkingRed;
using console::kBlinkingWhite;
using console::kBlinkingYellow;
using console::PrintHighlighted;
using console::PrintText;

enum class MenuChoice { kContinue, kSave, kPrint, kEnd, kShowAgain };

void ShowMenuLine(Console& con) {
  console::ClearToLineEndAt(con, 15, 1);
  PrintText(con, "Press <");
  PrintHighlighted(con, "Enter", kBlinkingYellow);
  PrintText(con, "> to Continue,  OR  <");
  PrintHighlighted(con, "S", kBlinkingWhite);
  PrintText(con, ">ave, <");
  PrintHighlighted(con, "P", kBlinkingWhite);
  PrintText(con, ">rint, or <");
  PrintHighlighted(con, "E", kBlinkingRed);
  PrintText(con, ">nd.");
}

// A key the menu ignores is offered to the observers (H shows the history).
bool ObserverActed(game::Game& game, console::Key key) {
  for (game::YearObserver* observer : game.observers)
    if (observer->EndOfYearKey(game, key)) return true;
  return false;
}

// Enter is taken as it is; any other key counts after bit 5 of its code is
// cleared, so lower case letters act as capitals.
MenuChoice ReadMenuChoice(game::Game& game) {
  Console& con = game.con;
  for (;;) {
    const console::Key key = console::WaitKey(con);
    if (key.code == platform::kEnter) {
      console::ClearToLineEnd(con);
      return MenuChoice::kContinue;
    }
    switch (key.code & ~0x20) {
      case 'S':
        return MenuChoice::kSave;
      case 'P':
        return MenuChoice::kPrint;
      case 'E':
        return MenuChoice::kEnd;
      default:
        if (ObserverActed(game, key)) return MenuChoice::kShowAgain;
        break;
    }
  }
}

// A key letter of a question and the colour it stands out in.
struct KeyLetter {
  const char* letter;
  int color;
};

// The question on row 15 in the normal colours, with its two key letters
// standing out; the one-letter answer, the first key for Enter alone.
std::string AskForOneOfTwoKeys(Console& con, std::string_view lead, KeyLetter first,
                               std::string_view middle, KeyLetter second, std::string_view tail) {
  console::ClearToLineEndAt(con, 15, 1);
  console::SetNormalColors(con);
  PrintText(con, lead);
  PrintHighlighted(con, first.letter, first.color);
  PrintText(con, middle);
  PrintHighlighted(con, second.letter, second.color);
  PrintText(con, tail);
  return console::AskTextOrDefault(con, 1, first.letter);
}

// After a save: returns when the players continue; E asks for confirmation.
void AskContinueOrEnd(game::Game& game) {
  for (;;) {
    const std::string answer =
        AskForOneOfTwoKeys(game.con, "Would you like to <", {"C", kBlinkingWhite}, ">ontinue, or <",
                           {"E", kBlinkingLightRed}, ">nd ? ");
    if (answer == "C" || answer == "c") return;
    if (answer == "E" || answer == "e") ConfirmEndOfGame(game);
  }
}

// Disk or Abort; true when the game was saved and the players continue.
bool SaveDialogue(game::Game& game) {
  Console& con = game.con;
  for (;;) {
    const std::string answer = AskForOneOfTwoKeys(con, "<", {"D", kBlinkingWhite}, ">isk, or <",
                                                  {"A", kBlinkingWhite}, ">bort? ");
    if (answer == "A" || answer == "a") {
      console::ClearToLineEndAt(con, 15, 1);
      return false;
    }
    if (answer == "D" || answer == "d") {
      if (!persistence::SaveGame(game)) return false;
      AskContinueOrEnd(game);
      return true;
    }
  }
}

}  // namespace

void EndOfYearMenu(game::Game& game) {
  for (;;) {
    ShowMenuLine(game.con);
    switch (ReadMenuChoice(game)) {
      case MenuChoice::kContinue:
        return;
      case MenuChoice::kSave:
        if (SaveDialogue(game)) return;
        break;
      case MenuChoice::kPrint:
        PrintYearReport(game);
        break;
      case MenuChoice::kEnd:
        ConfirmEndOfGame(game);
        break;
      case MenuChoice::kShowAgain:
        break;
    }
  }
}

void ConfirmEndOfGame(game::Game& game) {
  Console& con = game.con;
  console::ClearToLineEndAt(con, 15, 1);
  console::PrintText(con, "Are you SURE that you want to End this game ? ");
  if (console::AskYesNo(con)) throw game::ProgramEnd{0};
}

}  // namespace game
