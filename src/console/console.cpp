/*
 * Turns the game's printing, key reading and pauses into calls on the console's screen and
 * platform. Printing changes the screen's cells, and Present hands the frame to the platform; the
 * waiting functions present first, so the player sees what was printed. When drawing is off,
 * number formatting, beeps and presenting are skipped.
 */
#include "console/console.hpp"

#include <chrono>

#include "console/exact_decimal.hpp"

namespace console {

void ClearScreen(Console& con) {
  con.screen.Clear();
}

void EndLine(Console& con) {
  con.screen.LineEnd();
}

void PrintText(Console& con, std::string_view text, bool endLine) {
  con.screen.WriteItem(text);
  if (endLine) con.screen.LineEnd();
}

void PrintJoined(Console& con, std::initializer_list<std::string_view> pieces, bool endLine) {
  con.screen.WriteJoinedItem(pieces);
  if (endLine) con.screen.LineEnd();
}

void PrintHighlighted(Console& con, std::string_view text, int foreground) {
  SetColor(con, foreground, kBlue);
  PrintText(con, text);
  SetNormalColors(con);
}

// Leaves before the number is turned into text, work that would be wasted with drawing off.
void PrintNumber(Console& con, float value, bool endLine) {
  if (!con.screen.Drawing()) return;
  PrintText(con, detail::PlainText(value).view(), endLine);
}
void PrintNumber(Console& con, double value, bool endLine) {
  if (!con.screen.Drawing()) return;
  PrintText(con, detail::PlainText(value).view(), endLine);
}
void PrintNumber(Console& con, int value, bool endLine) {
  if (!con.screen.Drawing()) return;
  PrintText(con, detail::PlainText(value).view(), endLine);
}

// Zones start at columns 1, 15, 29, 43 and 57. From column 15 the cursor goes on to 29, not
// staying put; from 57 the next start would be 71, where fewer than 14 columns are left, so the
// line ends instead.
void PrintToNextZone(Console& con) {
  const int column = con.screen.CursorColumn();
  // Always strictly after the cursor: the next multiple-of-14 zone start.
  const int next = ((column - 1) / 14 + 1) * 14 + 1;
  const int blanks = next - column;
  const int room = 81 - column;
  if (room < blanks + 14) {
    con.screen.LineEnd();
    return;
  }
  if (blanks > 0) con.screen.WriteRun(' ', static_cast<size_t>(blanks));
}

void PrintFormatted(Console& con, const PictureText& picture, PictureValues values, bool endLine) {
  if (!con.screen.Drawing()) return;
  WritePicture(con.screen, picture, values);
  if (endLine) con.screen.LineEnd();
}

// The count is taken modulo 80: 85 gives 5 blanks, while 80, zero and negative counts give none.
void Spaces(Console& con, int n) {
  const int count = n % 80;
  if (count > 0) con.screen.WriteRun(' ', static_cast<size_t>(count));
}

// Columns wrap at 80, so 80 becomes 0 and then 1. A cursor already past the column ends the line
// first, and the blanks are counted from its new place.
void TabTo(Console& con, int column) {
  column %= 80;
  if (column < 1) column = 1;
  if (con.screen.CursorColumn() > column) con.screen.LineEnd();
  const int blanks = column - con.screen.CursorColumn();
  if (blanks > 0) con.screen.WriteRun(' ', static_cast<size_t>(blanks));
}

// A count of zero or less prints no characters, but the line still ends when asked.
void PrintRepeated(Console& con, uint8_t ch, int count, bool endLine) {
  if (count > 0) con.screen.WriteItemRun(ch, static_cast<size_t>(count));
  if (endLine) con.screen.LineEnd();
}

void SetRulesOnly(Console& con, bool rulesOnly) {
  con.screen.SetDrawing(!rulesOnly);
}
bool RulesOnly(const Console& con) {
  return !con.screen.Drawing();
}

void Present(Console& con) {
  if (!con.screen.Drawing()) return;
  // TakeBells is called once, before the loop, and its count is rung before the frame is shown.
  for (int bells = con.screen.TakeBells(); bells > 0; --bells) con.platform->Beep();
  con.platform->Present(con.screen.frame());
}

// inInterrupt is tested first, so a key wait inside the handler neither starts it again nor takes
// a further interrupt. Without a handler, an interrupt is taken and dropped.
void CheckInterrupt(Console& con) {
  if (con.inInterrupt || !con.platform->TakeInterrupt()) return;
  if (!con.interruptHandler) return;
  con.inInterrupt = true;
  con.interruptHandler(con);
  con.inInterrupt = false;
}

std::optional<Key> ReadKey(Console& con) {
  CheckInterrupt(con);
  return con.platform->PollKey();
}

// Polls before presenting, so a key already waiting returns without a redraw; the frame is shown
// only before blocking.
Key WaitKey(Console& con) {
  for (;;) {
    CheckInterrupt(con);
    if (auto key = con.platform->PollKey()) return *key;
    Present(con);
    con.platform->WaitForKey(std::nullopt);
  }
}

// The time is cut to whole milliseconds: 0.25 gives 250. Interrupts are checked again afterwards,
// so one that came during the wait is handled before returning.
void ShortPause(Console& con, double seconds) {
  CheckInterrupt(con);
  Present(con);
  con.platform->WaitForNewKey(platform::Millis(static_cast<long long>(seconds * 1000)));
  CheckInterrupt(con);
}

void Delay(Console& con, platform::Millis duration) {
  CheckInterrupt(con);
  Present(con);
  con.platform->Delay(duration);
}

void Beep(Console& con) {
  if (!con.screen.Drawing()) return;
  con.platform->Beep();
}

bool PrinterReady(Console& con) {
  return con.platform->printer().Ready();
}

}  // namespace console
