// The pieces every screen is built from: title bars, the prompt to press
// Enter, the blinking Yes/No question and the one-line field editor.
#pragma once

#include "console/console.hpp"

namespace console {

inline constexpr int16_t kTextField = 0;
inline constexpr int16_t kDigitsField = 1;
inline constexpr int16_t kAmountField = 3;

// Clears the screen, double rules on rows 1 and 3, TextBuffer on row 2 from column 25.
void TitleBar(Console& con);
// Double rules on rows 1, 3 and 14; TextBuffer from row 1, column 69 (a long
// title wraps onto row 2).
void TitleBarSplit(Console& con);
// As TitleBarSplit with the third rule on row 25.
void TitleBarFramed(Console& con);

// "Please Press <Enter> to Continue." and waits for Enter; P flashes the
// printer message.
void WaitForEnter(Console& con);
void PrinterNotReadyFlash(Console& con);

// Blinking Yes/No; EntryInteger = 1 for yes, 0 for no.
void AskYesNo(Console& con);

// The field editor; reads the settings of con.prompt and leaves its results there.
void EditField(Console& con);

// The presets.
void AskDigit(Console& con);
void AskDigitOrZero(Console& con);
void AskCount(Console& con);
void AskCountOrDefault(Console& con);  // default: TextBuffer as set by the caller
void AskMoney(Console& con);
void AskMoneyOrDefault(Console& con);  // default: TextBuffer as set by the caller

// A text field of the given width, with or without TextBuffer as its default.
void AskText(Console& con, int width, bool defaultAllowed);
// A digits field of the given width, with or without TextBuffer as its default.
void AskDigits(Console& con, int width, bool defaultAllowed);

// Arms the double check of the next amount entry when armed is 1; the entry
// is compared with the given treasury.
void ArmDoubleCheck(Console& con, int16_t armed, float treasury);

// Blanks columns c to 79 of the cursor's row; the cursor stays.
void ClearToLineEnd(Console& con);
// The same from the given row and column, where the cursor is left.
void ClearToLineEndAt(Console& con, int row, int column);
// 40 double-rule characters on row 14 from column 40; the cursor stays.
void DrawHalfRule(Console& con);

}  // namespace console
