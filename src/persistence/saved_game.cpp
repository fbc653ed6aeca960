// Saving to and restoring from the saved-game file, and the restart.
#include "console/prompts.hpp"
#include "persistence/persistence.hpp"
#include "persistence/saved_game_file.hpp"

namespace persistence {

namespace {

using console::Console;
using console::kBlinkingRed;
using console::kBlinkingWhite;
using console::kBlinkingYellow;
using console::PrintHighlighted;

// The first character of the answer turned to upper case by clearing bit 5
// of its code; 0 for an empty answer.
int AnswerLetter(const std::string& answer) {
  return answer.empty() ? 0 : (static_cast<unsigned char>(answer[0]) & ~0x20);
}

void ShowDiskError(Console& con) {
  console::MoveCursor(con, 16, 1);
  // The red stays for the blanks that clear the message.
  console::SetColor(con, console::kRed, console::kBlue);
  console::PrintText(con, "\aDisk Error. Save not completed.");
  console::ShortPause(con, 5);
  console::ClearToLineEndAt(con, 16, 1);
  console::SetNormalColors(con);
}

// Asks "Load from Disk, or Abort" until the answer is D; A restarts.
void AskLoadFromDisk(Console& con) {
  for (;;) {
    console::ClearToLineEndAt(con, 4, 1);
    console::ClearToLineEndAt(con, 3, 1);
    console::PrintText(con, "Load from <");
    PrintHighlighted(con, "D", kBlinkingWhite);
    console::PrintText(con, ">isk, or <");
    PrintHighlighted(con, "A", kBlinkingWhite);
    console::PrintText(con, ">bort ? ");
    const int answer = AnswerLetter(console::AskTextOrDefault(con, 1, "D"));
    if (answer == 'A') RestartProgram();
    if (answer == 'D') return;
  }
}

// The file chosen with --save, else the usual one in the current directory.
const char* SavedGamePath(const game::Game& game) {
  return game.savedGameFile.empty() ? kSavedGameFile : game.savedGameFile.c_str();
}

enum class LoadFailure { kNone, kMissingFile, kUnreadable };

LoadFailure RestoreFromFile(game::Game& game) {
  std::string text;
  switch (ReadWholeFile(SavedGamePath(game), kMaxSavedGameBytes, text)) {
    case FileRead::kMissing:
      return LoadFailure::kMissingFile;
    case FileRead::kFailed:
      return LoadFailure::kUnreadable;
    case FileRead::kRead:
      break;
  }
  return ReadSavedGame(text, game) ? LoadFailure::kNone : LoadFailure::kUnreadable;
}

// Shows the failure and waits for Enter (returns: try again) or A (restart).
void HandleLoadFailure(Console& con, LoadFailure failure) {
  console::ClearToLineEndAt(con, 3, 1);
  console::PrintText(con,
                     failure == LoadFailure::kMissingFile
                         ? "Can't find Save-Game file."
                         : "An ERROR has occurred while attempting to Restore the Game...",
                     true);
  console::PrintText(con, "Press <");
  PrintHighlighted(con, "Enter", kBlinkingYellow);
  console::PrintText(con, "> to try again, or <");
  PrintHighlighted(con, "A", kBlinkingRed);
  console::PrintText(con, "> to Abort & Restart Program.");
  console::EndLine(con);
  for (;;) {
    const console::Key key = console::WaitKey(con);
    if (key.code == platform::kEnter) return;
    if (key.code == 'A' || key.code == 'a') RestartProgram();
  }
}

}  // namespace

bool SaveGame(game::Game& game) {
  Console& con = game.con;
  console::ClearToLineEndAt(con, 15, 1);
  console::PrintText(con, "Saving ...");
  console::Present(con);
  if (ReplaceFile(SavedGamePath(game), SavedGameText(game))) return true;
  ShowDiskError(con);
  return false;
}

void LoadGame(game::Game& game) {
  Console& con = game.con;
  for (;;) {
    AskLoadFromDisk(con);
    console::ClearToLineEndAt(con, 3, 1);
    console::PrintText(con, "Loading ...", true);
    const LoadFailure failure = RestoreFromFile(game);
    if (failure == LoadFailure::kNone) return;
    HandleLoadFailure(con, failure);
  }
}

void RestartProgram() {
  throw game::ProgramRestart{};
}

}  // namespace persistence
