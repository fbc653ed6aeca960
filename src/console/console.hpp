// The console as the game uses it: the screen model, the keyboard, pauses,
// the bell, the printer and the Ctrl+Alt+Del trap, over a platform backend.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/colors.hpp"
#include "console/numbers.hpp"
#include "console/picture.hpp"
#include "console/screen.hpp"
#include "platform/platform.hpp"

namespace console {

using platform::Key;

// What the prompts keep between calls.
struct PromptState {
  // The last title shown or entry finished: the printer message of
  // WaitForEnter's P key prints it again.
  std::string TextBuffer;
  // The field editor's settings, which stay as the last entry left them.
  int16_t FieldMode = 0;  // 0 text, 1 digits, 3 amount
  int16_t FieldWidth = 1;
  int16_t DefaultAllowed = 0;
  std::string FieldPicture;
  int16_t DoubleCheckArmed = 0;
  // The treasury the double check compares the entry with, set when it is armed.
  float DoubleCheckTreasury = 0;
};

struct Console {
  explicit Console(platform::Platform& backend) : platform(&backend) {}
  platform::Platform* platform;
  Screen screen;
  PromptState prompt;
  // Runs between two steps of the game when Ctrl+C (standing for
  // Ctrl+Alt+Del) has been pressed.
  std::function<void(Console&)> interruptHandler;
  bool inInterrupt = false;
};

// A play-out of the rules alone, for a planner that tries moves ahead: the
// game takes its keys and makes its draws exactly as it does on the screen,
// but nothing is drawn, formatted or presented (the platform is shown no
// frame and rings no bell; the screen keeps what it held). The same keys give
// the same game, year for year, as with the screen; keys that depend on
// what the screen shows must not be used (an all-computer game answered
// with Enter at every wait, as a tournament plays, is the use it is for).
void SetRulesOnly(Console& con, bool rulesOnly);
bool RulesOnly(const Console& con);

// Called hundreds of times a year, so defined here to be inlined.
inline void SetColor(Console& con, int foreground, int background) {
  con.screen.SetColor(foreground, background);
}
// Bright white on blue, the colours of normal text.
inline void SetNormalColors(Console& con) {
  SetColor(con, kNormalFg, kBlue);
}
void ClearScreen(Console& con);
inline void MoveCursor(Console& con, int row, int column) {
  con.screen.MoveCursor(row, column);
}
inline int CursorRow(const Console& con) {
  return con.screen.CursorRow();
}
inline int CursorColumn(const Console& con) {
  return con.screen.CursorColumn();
}

void PrintText(Console& con, std::string_view text, bool endLine = false);
// Pieces printed as one text item, as their joined text would be.
void PrintJoined(Console& con, std::initializer_list<std::string_view> pieces,
                 bool endLine = false);
void PrintNumber(Console& con, float value, bool endLine = false);
void PrintNumber(Console& con, double value, bool endLine = false);
void PrintNumber(Console& con, int value, bool endLine = false);
void PrintToNextZone(Console& con);
// Prints the values through the picture (no fit rule). The picture may be
// given in pieces, as a label and a picture: {"Treasury :", MoneyPicture}.
void PrintFormatted(Console& con, const PictureText& picture, PictureValues values,
                    bool endLine = false);
void EndLine(Console& con);
// Text in the given foreground on blue, then back to the normal colours.
void PrintHighlighted(Console& con, std::string_view text, int foreground);
// Prints n modulo 80 blanks, with no fit rule.
void Spaces(Console& con, int n);
// Blanks up to the column (modulo 80); ends the row first when already past it.
void TabTo(Console& con, int column);
// A run of one character, printed as one item (the fit rule applies).
void PrintRepeated(Console& con, uint8_t ch, int count, bool endLine = false);

// Shows the screen as it stands.
void Present(Console& con);
// The next key, or nothing; never waits.
std::optional<Key> ReadKey(Console& con);
// Waits (without using the processor) for the next key.
Key WaitKey(Console& con);
// Waits the given seconds or until a key is pressed during the pause; that
// key stays queued.
void ShortPause(Console& con, double seconds);
// A short fixed delay (the game's counted idle steps).
void Delay(Console& con, platform::Millis duration);
void Beep(Console& con);
bool PrinterReady(Console& con);
// Runs the interrupt handler when Ctrl+C has been pressed.
void CheckInterrupt(Console& con);

}  // namespace console
