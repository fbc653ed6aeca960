// The end-of-year menu: continue, save, print or end.
#include "console/colored_text.hpp"
#include "console/prompts.hpp"
#include "flow/cycle.hpp"
#include "flow/year_tables.hpp"
#include "persistence/persistence.hpp"

namespace game {

namespace {

using console::Console;
using console::kNormalFg;
using console::PrintInColor;

enum class MenuChoice { kContinue, kSave, kPrint, kEnd };

void ShowMenuLine(Console& con) {
  console::ClearToLineEndAt(con, 15, 1);
  console::PrintText(con, "Press <");
  PrintInColor(con, "Enter", 30);
  PrintInColor(con, "> to Continue,  OR  <", kNormalFg);
  PrintInColor(con, "S", 31);
  PrintInColor(con, ">ave, <", kNormalFg);
  PrintInColor(con, "P", 31);
  PrintInColor(con, ">rint, or <", kNormalFg);
  PrintInColor(con, "E", 20);
  PrintInColor(con, ">nd.", kNormalFg);
}

// Enter is taken as it is; any other key counts after bit 5 of its code is
// cleared, so lower case letters act as capitals.
MenuChoice ReadMenuChoice(Console& con) {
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
        break;
    }
  }
}

// After a save: returns when the players continue; E asks for confirmation.
void AskContinueOrEnd(game::Game& game) {
  Console& con = game.con;
  for (;;) {
    console::ClearToLineEndAt(con, 15, 1);
    PrintInColor(con, "Would you like to <", kNormalFg);
    PrintInColor(con, "C", 31);
    PrintInColor(con, ">ontinue, or <", kNormalFg);
    PrintInColor(con, "E", 28);
    PrintInColor(con, ">nd ? ", kNormalFg);
    const std::string answer = console::AskTextOrDefault(con, 1, "C");
    if (answer == "C" || answer == "c") return;
    if (answer == "E" || answer == "e") ConfirmEndOfGame(game);
  }
}

// Disk or Abort; true when the game was saved and the players continue.
bool SaveDialogue(game::Game& game) {
  Console& con = game.con;
  for (;;) {
    console::ClearToLineEndAt(con, 15, 1);
    PrintInColor(con, "<", kNormalFg);
    PrintInColor(con, "D", 31);
    PrintInColor(con, ">isk, or <", kNormalFg);
    PrintInColor(con, "A", 31);
    PrintInColor(con, ">bort? ", kNormalFg);
    const std::string answer = console::AskTextOrDefault(con, 1, "D");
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
    switch (ReadMenuChoice(game.con)) {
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
