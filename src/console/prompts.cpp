/*
 * Draws the title bars and runs the keyboard prompts: waiting for Enter, a yes or no, and the
 * entry of texts, digits and amounts. The entry prompts all end in EditField, which takes its
 * settings from con.prompt rather than from parameters; Ask and AskAmount fill them in just before
 * the call, and ArmDoubleCheck has to run ahead of the prompt it is meant for. TextBuffer is
 * shared state: a title bar stores its title there, a finished entry replaces it, and
 * PrinterNotReadyFlash prints what it holds.
 */
#include "console/prompts.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "console/single.hpp"

namespace console {

namespace {

// The title bars remember their title: the printer message shows it again.
// The pieces are joined in the buffer itself, reusing its capacity.
void ShowTitle(Console& con, TitlePieces title) {
  std::string& shown = con.prompt.TextBuffer;
  if (title.size() == 1) {
    shown.assign(*title.begin());  // may be the buffer's own text
  } else {
    // Clearing first means that no piece of a joined title may be a view of TextBuffer; only the
    // single-piece branch allows that.
    shown.clear();
    for (std::string_view piece : title) shown += piece;
  }
  SetColor(con, kLightRed, kBlue);
  PrintText(con, shown);
  SetNormalColors(con);
}

void SplitBar(Console& con, int thirdRuleRow, TitlePieces title) {
  ClearScreen(con);
  MoveCursor(con, 1, 1);
  PrintRepeated(con, kDoubleRule, 80);
  MoveCursor(con, 2, 50);
  PrintRepeated(con, kDoubleRule, 80);
  MoveCursor(con, thirdRuleRow, 1);
  PrintRepeated(con, kDoubleRule, 80);
  // The title goes on row 1 after the rule there, which would otherwise overwrite it.
  MoveCursor(con, 1, 69);
  ShowTitle(con, title);
}

bool IsBackspace(const Key& key) {
  return key.code == platform::kBackspace;
}

// Sends the cursor back n columns.
void Back(Console& con, size_t n) {
  for (size_t i = 0; i < n; ++i) con.screen.Write(kCursorLeft);
}

// Steps onto the last character, puts the underscore of an empty position back and steps onto it
// again, so the next key lands there.
void EraseOne(Console& con) {
  con.screen.Write(kCursorLeft);
  con.screen.Write('_');
  con.screen.Write(kCursorLeft);
}

// Shows an amount entry through the field's picture and sends the cursor back
// over what was printed, so that it stands on the field's first position
// again; for every value that fits its picture that is as many characters 29
// as the picture has. `dirty` is how far the field's previous display may hold
// characters: a value wider than its picture (an overflowing default) reaches
// beyond where the picture ends, and a narrower display after it blanks the
// rest.
void RedisplayAmount(Console& con, const std::string& entry, size_t& dirty) {
  const std::string& picture = con.prompt.FieldPicture;
  // An empty entry shows blanks instead of a formatted 0, one more than the picture has
  // characters.
  std::string shown = entry.empty() ? std::string(picture.size() + 1, ' ')
                                    : FormatPicture(picture, {TextToNumber(entry)});
  const size_t drawn = entry.empty() ? 0 : shown.size();
  // With kCountPicture (13 characters) a default of 123456789012 draws 18: "%", 15 for the grouped
  // digits and 2 blanks. If the next display is only 13 long, 5 blanks are added to cover the old
  // tail. The length stored in dirty is the one before this padding.
  if (shown.size() < dirty) shown.append(dirty - shown.size(), ' ');
  dirty = drawn;
  con.screen.WriteRaw(shown);
  Back(con, shown.size());
}

bool DoubleCheckHolds(const Console& con, const std::string& entry) {
  return static_cast<double>(entry.size()) > con.prompt.DoubleCheckTreasury / 2.0;
}

}  // namespace

void TitleBar(Console& con, std::string_view title) {
  // Naming the type selects the other overload; a bare {title} could initialise this one's
  // string_view parameter as well.
  TitleBar(con, TitlePieces{title});
}
void TitleBar(Console& con, TitlePieces title) {
  ClearScreen(con);
  MoveCursor(con, 1, 1);
  PrintRepeated(con, kDoubleRule, 80);
  MoveCursor(con, 3, 1);
  PrintRepeated(con, kDoubleRule, 80);
  MoveCursor(con, 2, 25);
  ShowTitle(con, title);
}

void TitleBarSplit(Console& con, std::string_view title) {
  SplitBar(con, 14, {title});
}
void TitleBarSplit(Console& con, TitlePieces title) {
  SplitBar(con, 14, title);
}
void TitleBarFramed(Console& con, std::string_view title) {
  SplitBar(con, 25, {title});
}
void TitleBarFramed(Console& con, TitlePieces title) {
  SplitBar(con, 25, title);
}

void PrinterNotReadyFlash(Console& con) {
  for (int i = 0; i < 5; ++i) {
    MoveCursor(con, 13, 10);
    PrintText(con, "   >  PRINTER NOT  READ Y <" + std::string(16, ' '));
    Delay(con, platform::Millis(150));
    MoveCursor(con, 13, 10);
    PrintText(con, std::string(40, ' '));
    Delay(con, platform::Millis(100));
  }
  MoveCursor(con, 13, 1);
  // Leaves the cursor behind the reprinted text on row 13, not where it stood before the message.
  PrintText(con, con.prompt.TextBuffer);
}

void WaitForEnter(Console& con) {
  PrintText(con, "Please Press <");
  PrintHighlighted(con, "Enter", kBlinkingYellow);
  PrintText(con, "> to Continue.");
  for (;;) {
    const Key key = WaitKey(con);
    if (key.code == platform::kEnter) return;
    if (key.code == 'P' || key.code == 'p') PrinterNotReadyFlash(con);
  }
}

// The answer counts only once Enter confirms it. Until then Backspace erases it and returns to the
// outer loop for a new choice, and other keys are ignored.
bool AskYesNo(Console& con) {
  for (;;) {
    SetColor(con, kBlinkingWhite, kBlue);
    Key key = WaitKey(con);
    bool yes = false;
    if (key.code == 'Y' || key.code == 'y') {
      SetColor(con, kBlinkingLightGreen, kBlue);
      PrintText(con, "Yes");
      yes = true;
    } else if (key.code == 'N' || key.code == 'n') {
      SetColor(con, kBlinkingLightGreen, kBlue);
      // The trailing blank makes both answers three columns wide, which the erasing after
      // Backspace relies on.
      PrintText(con, "No ");
    } else {
      continue;
    }
    SetNormalColors(con);
    for (;;) {
      key = WaitKey(con);
      if (key.code == platform::kEnter) {
        SetNormalColors(con);
        return yes;
      }
      if (IsBackspace(key)) {
        con.screen.WriteRaw("\x1d\x1d\x1d   \x1d\x1d\x1d");
        break;
      }
    }
  }
}

// Edits one field until Enter is accepted. The entry is kept as raw characters; an amount is
// reformatted through FieldPicture after each change, while other fields echo single characters
// over underscores. A width of 0 or less counts as 1.
Entry EditField(Console& con, std::string_view defaultText) {
  PromptState& p = con.prompt;
  const bool amount = p.FieldMode == kAmountField;
  const size_t width = p.FieldWidth > 0 ? static_cast<size_t>(p.FieldWidth) : 1;
  SetColor(con, kLightGreen, kBlue);
  if (amount) {
    for (size_t i = 0; i < p.FieldPicture.size(); ++i) con.screen.Write(' ');
    Back(con, p.FieldPicture.size());
  } else {
    for (size_t i = 0; i < width; ++i) con.screen.Write('_');
    Back(con, width);
  }
  std::string entry;
  size_t dirty = 0;  // the first display is all blanks

  for (;;) {
    const Key key = WaitKey(con);
    const int c = key.code;
    // Codes up to 44, the comma, never become part of an entry, so a text field takes no blank
    // either.
    if (c <= 44) {
      if (c == platform::kBackspace && !entry.empty()) {
        entry.pop_back();
        if (amount) {
          RedisplayAmount(con, entry, dirty);
        } else {
          EraseOne(con);
        }
      } else if (c == platform::kCtrlX && !entry.empty()) {
        if (amount) {
          entry.clear();
          RedisplayAmount(con, entry, dirty);
        } else {
          for (size_t i = 0; i < entry.size(); ++i) EraseOne(con);
          entry.clear();
        }
      } else if (c == platform::kEnter) {
        // Disarmed before the test, so the check can turn back one Enter at most and the next one
        // goes on.
        if (p.DoubleCheckArmed == 1) {
          p.DoubleCheckArmed = 0;
          if (DoubleCheckHolds(con, entry)) continue;
        }
        // A default amount is only filled in and shown; a second Enter, now with a non-empty
        // entry, accepts it. In the other fields the default is written out and accepted at once.
        if (entry.empty() && p.DefaultAllowed == 1) {
          entry = defaultText;
          if (amount) {
            RedisplayAmount(con, entry, dirty);
            continue;
          }
          con.screen.WriteRaw(entry);
        }
        Entry result;
        if (amount) {
          RedisplayAmount(con, entry, dirty);
          // An amount field without an entry keeps waiting, so it never returns empty.
          if (entry.empty()) continue;
          result.amount = HeldSingle(TextToNumber(entry));
        } else {
          // Blanks the unused underscores and one column more: "ab" in a field of width 5 gets 4
          // blanks.
          for (size_t i = entry.size(); i < width + 1; ++i) con.screen.Write(' ');
          if (!entry.empty()) {
            result.amount = NormaliseThroughText(HeldSingle(TextToNumber(entry)));
            // The range test keeps the conversion to int16_t defined. For 40000 the amount is set,
            // but integer keeps the value Entry starts with.
            if (result.amount >= -32768.0f && result.amount <= 32767.0f)
              result.integer = static_cast<int16_t>(std::nearbyint(result.amount));
          }
        }
        // The copy has to come before the move on the next line, which gives the entry's text
        // away.
        p.TextBuffer = entry;
        result.text = std::move(entry);
        SetNormalColors(con);
        return result;
      }
      continue;
    }
    if (p.FieldMode != kTextField) {
      // Digits only; "-" is never taken, "." only by an amount field.
      const bool digit = c >= '0' && c <= '9';
      if (!digit && c != '.') continue;
      if (c == '.') {
        if (!amount) continue;
        // The point key is a shortcut for thousands: "12" becomes "12000". It works only if all
        // three zeros fit, so at width 8 an entry of 5 characters still takes them and one of 6
        // does not.
        if (entry.size() + 2 < width) {
          entry += "000";
          RedisplayAmount(con, entry, dirty);
        }
        continue;
      }
    }
    // Limits typed characters only; a default longer than the width is taken whole.
    if (entry.size() >= width) continue;
    entry += static_cast<char>(c);
    if (amount) {
      RedisplayAmount(con, entry, dirty);
    } else {
      con.screen.Write(static_cast<uint8_t>(c));
    }
  }
}

namespace {

Entry Ask(Console& con, int16_t mode, int width, bool defaultAllowed,
          std::string_view defaultText) {
  con.prompt.FieldMode = mode;
  con.prompt.FieldWidth = static_cast<int16_t>(width);
  con.prompt.DefaultAllowed = defaultAllowed ? 1 : 0;
  return EditField(con, defaultText);
}

// The picture has to be stored before Ask, because EditField draws the blank field from its
// length.
float AskAmount(Console& con, int width, std::string_view picture, bool defaultAllowed,
                std::string_view defaultText) {
  con.prompt.FieldPicture = std::string(picture);
  return Ask(con, kAmountField, width, defaultAllowed, defaultText).amount;
}

}  // namespace

int16_t AskDigit(Console& con) {
  return AskDigits(con, 1);
}
int16_t AskDigitOrZero(Console& con) {
  return AskDigitsOrDefault(con, 1, "0");
}

float AskCount(Console& con) {
  // The width counts typed digits, not picture positions: 99,999,999 needs 10 of the picture's 11,
  // so typed counts always fit.
  return AskAmount(con, 8, kCountPicture, false, "");
}
float AskCountOrDefault(Console& con, std::string_view defaultText) {
  return AskAmount(con, 8, kCountPicture, true, defaultText);
}
float AskMoney(Console& con) {
  // Eleven digits with their commas take 14 of the picture's 15 positions.
  return AskAmount(con, 11, kWideMoneyPicture, false, "");
}
float AskMoneyOrDefault(Console& con, std::string_view defaultText) {
  return AskAmount(con, 11, kWideMoneyPicture, true, defaultText);
}

std::string AskText(Console& con, int width) {
  return Ask(con, kTextField, width, false, "").text;
}
std::string AskTextOrDefault(Console& con, int width, std::string_view defaultText) {
  return Ask(con, kTextField, width, true, defaultText).text;
}
// Enter on an empty field is accepted here, unlike for amounts, and returns the integer Entry
// starts with.
int16_t AskDigits(Console& con, int width) {
  return Ask(con, kDigitsField, width, false, "").integer;
}
int16_t AskDigitsOrDefault(Console& con, int width, std::string_view defaultText) {
  return Ask(con, kDigitsField, width, true, defaultText).integer;
}

// Only the value 1 arms the check. Ask leaves both fields alone, so they last until the next Enter
// in EditField.
void ArmDoubleCheck(Console& con, int16_t armed, float treasury) {
  con.prompt.DoubleCheckArmed = armed;
  con.prompt.DoubleCheckTreasury = treasury;
}

void ClearToLineEnd(Console& con) {
  const int row = CursorRow(con);
  const int column = CursorColumn(con);
  // From column 70 this writes 10 blanks, columns 70 to 79; column 80 is left as it is.
  Spaces(con, 80 - column);
  MoveCursor(con, row, column);
}

void ClearToLineEndAt(Console& con, int row, int column) {
  MoveCursor(con, row, column);
  ClearToLineEnd(con);
}

// Draws the right half of row 14 and puts the cursor back, so it can be called in the middle of
// other output.
void DrawHalfRule(Console& con) {
  const int row = CursorRow(con);
  const int column = CursorColumn(con);
  MoveCursor(con, 14, 40);
  PrintRepeated(con, kDoubleRule, 40);
  MoveCursor(con, row, column);
}

}  // namespace console
