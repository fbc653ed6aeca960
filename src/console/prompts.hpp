// The pieces every screen is built from: title bars, the prompt to press
// Enter, the blinking Yes/No question and the one-line field editor.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace console {

inline constexpr int16_t kTextField = 0;
inline constexpr int16_t kDigitsField = 1;
inline constexpr int16_t kAmountField = 3;

// A title may be given in pieces, shown as their joined text:
// {"     Year ", NumberToText(year)}. The bars keep it in the prompt's text
// buffer, whose capacity stays, so a title costs no heap once seen.
using TitlePieces = std::initializer_list<std::string_view>;

// Clears the screen, double rules on rows 1 and 3, the title on row 2 from column 25.
void TitleBar(Console& con, std::string_view title);
void TitleBar(Console& con, TitlePieces title);
// Double rules on rows 1, 3 and 14; the title from row 1, column 69 (a long
// title wraps onto row 2).
void TitleBarSplit(Console& con, std::string_view title);
void TitleBarSplit(Console& con, TitlePieces title);
// As TitleBarSplit with the third rule on row 25.
void TitleBarFramed(Console& con, std::string_view title);
void TitleBarFramed(Console& con, TitlePieces title);

// "Please Press <Enter> to Continue." and waits for Enter; P flashes the
// printer message.
void WaitForEnter(Console& con);
void PrinterNotReadyFlash(Console& con);

// Blinking Yes/No; true for yes.
bool AskYesNo(Console& con);

// What an entry gave: the text typed (or the default taken), its value in
// single precision and, for a text or digits field, that value as a whole
// number when it fits 16 bits (0 otherwise, and always 0 for an amount).
struct Entry {
  std::string text;
  float amount = 0;
  int16_t integer = 0;
};

// The field editor, with the settings of con.prompt; Enter on an empty field
// takes defaultText when the settings allow a default.
Entry EditField(Console& con, std::string_view defaultText);

// The presets.
int16_t AskDigit(Console& con);
int16_t AskDigitOrZero(Console& con);
float AskCount(Console& con);
float AskCountOrDefault(Console& con, std::string_view defaultText);
float AskMoney(Console& con);
float AskMoneyOrDefault(Console& con, std::string_view defaultText);

// Text and digits fields of the given width, with or without a default.
std::string AskText(Console& con, int width);
std::string AskTextOrDefault(Console& con, int width, std::string_view defaultText);
int16_t AskDigits(Console& con, int width);
int16_t AskDigitsOrDefault(Console& con, int width, std::string_view defaultText);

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
