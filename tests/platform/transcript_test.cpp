// The transcript a screen reader is given: plain rows without decoration,
// only what changed, the prompt last, and a typed field edited in place.
#include "terminal/transcript.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/screen_reader.hpp"

namespace {

using platform::Frame;
using platform::LineWriter;
using platform::SpokenPrompt;
using platform::Transcript;

// Writes one byte to each cell from the given column on and leaves the cursor alone. Nothing here
// wraps or cuts the text, so the caller must keep it within the row; 80 characters from column 1
// is the longest used.
void Put(Frame& frame, int row, int column, const std::string& text, uint8_t fg = 15) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    platform::Cell& cell = frame.at(row, column + static_cast<int>(i));
    // Plain char may be signed; the cast keeps a byte such as 0xcd as 205 instead of a negative
    // number.
    cell.ch = static_cast<uint8_t>(text[i]);
    cell.fg = fg;
  }
}

void Cursor(Frame& frame, int row, int column) {
  frame.cursorRow = row;
  frame.cursorColumn = column;
}

TEST(SpokenRow, LeavesOutDrawingAndRulesAndSaysRedMessagesAsWarnings) {
  struct Case {
    std::string cells;
    uint8_t fg;
    std::string spoken;
  };
  // Drawing goes at the end of a row but not at its start: the three dashes or stars in front
  // stay. The bar inside a row becomes a blank, so four blanks follow 92. Only a text wholly in
  // colour 20 earns the warning, set after its indent.
  const std::vector<Case> cases = {
      {std::string(80, '\xcd'), 15, ""},                              // a double rule
      {"Defense  :  92  \xdb Other", 15, "Defense  :  92    Other"},  // a bar
      {"---Industry :-----", 15, "---Industry :"},                    // short dashes stay
      {"*** Tax Rates ***********", 15, "*** Tax Rates"},
      {"Name : Alba______", 15, "Name : Alba"},
      {"   >PRINTER NOT READY<", 20, "   Warning: >PRINTER NOT READY<"},
      {"<E>nd", 12, "<E>nd"},  // light red is a title's colour
      {"\x82t\x82  ", 15, "\xc3\xa9t\xc3\xa9"},
  };
  for (const Case& c : cases) {
    // A fresh frame for each case, since a short text would leave the rest of an earlier, longer
    // one standing in the row.
    Frame frame;
    Put(frame, 3, 1, c.cells, c.fg);
    EXPECT_EQ(platform::SpokenRow(frame, 3), c.spoken) << c.cells;
  }
  Frame key;
  Put(key, 1, 1, "<");
  Put(key, 1, 2, "E", 20);
  Put(key, 1, 3, ">nd");
  EXPECT_EQ(platform::SpokenRow(key, 1), "<E>nd") << "a highlighted key letter is no warning";
}

TEST(Transcript, SaysTheChangedRowsThenThePromptAndFollowsTypingInItsField) {
  Transcript transcript;
  Frame frame;
  Put(frame, 1, 1, std::string(80, '*'));
  Put(frame, 3, 1, "How Many HUMAN Countries ? _");
  Put(frame, 5, 1, "Treasury : 100");
  // Cell 28 holds the underscore. The 27 cells before it are the label, and nothing is typed yet.
  Cursor(frame, 3, 28);
  platform::TranscriptUpdate first = transcript.Update(frame);
  // The row of stars is spoken as nothing, and the prompt's row comes in the prompt alone, not
  // among the lines too.
  EXPECT_EQ(first.lines, (std::vector<std::string>{"Treasury : 100"}));
  ASSERT_TRUE(first.prompt);
  EXPECT_EQ(*first.prompt, (SpokenPrompt{"How Many HUMAN Countries ? ", ""}));

  EXPECT_TRUE(transcript.Update(frame).Empty()) << "nothing new, nothing said";

  // The digit takes the underscore's cell and the cursor moves one on. The label is unchanged, so
  // this counts as typing in the same field and not as a new prompt.
  Put(frame, 3, 28, "1");
  Cursor(frame, 3, 29);
  const platform::TranscriptUpdate typed = transcript.Update(frame);
  EXPECT_TRUE(typed.lines.empty());
  EXPECT_FALSE(typed.prompt);
  EXPECT_TRUE(typed.typedChanged);
  EXPECT_EQ(transcript.Prompt().typed, "1");

  // The next prompt on the row below: the answered one is not said again.
  Put(frame, 4, 1, "How Many COMPUTER Countries ? _");
  Put(frame, 5, 1, "Treasury : 250");
  Cursor(frame, 4, 31);
  const platform::TranscriptUpdate next = transcript.Update(frame);
  EXPECT_EQ(next.lines, (std::vector<std::string>{"Treasury : 250"}));
  ASSERT_TRUE(next.prompt);
  EXPECT_EQ(next.prompt->label, "How Many COMPUTER Countries ? ");

  // Unlike an update, this gives unchanged rows too, so the answered prompt is back with its 1.
  // The open prompt's row is still left out.
  EXPECT_EQ(transcript.WholeScreen(),
            (std::vector<std::string>{"How Many HUMAN Countries ? 1", "Treasury : 250"}));
}

TEST(Transcript, ReadsADescribedDrawingInPlaceOfItsRows) {
  Transcript transcript;
  Frame frame;
  Put(frame, 2, 1, "History:  Land");
  Put(frame, 10, 10, "A   A  B");
  Put(frame, 25, 1, "<Enter> Back");
  Cursor(frame, 25, 13);
  // Rows 4 to 24 are covered: the heading in row 2 is still read from its cells and the prompt in
  // row 25 stays a prompt.
  transcript.Describe(4, 24,
                      {"Country: first year; last year; highest; lowest", "A Alba: 1; 2; 2; 1"});
  const platform::TranscriptUpdate update = transcript.Update(frame);
  EXPECT_EQ(update.lines, (std::vector<std::string>{
                              "History:  Land", "Country: first year; last year; highest; lowest",
                              "A Alba: 1; 2; 2; 1"}));
  Put(frame, 11, 10, "B");
  EXPECT_TRUE(transcript.Update(frame).lines.empty()) << "the drawing's cells are not read";
  // With the description gone the covered rows are read from their cells, nine leading blanks
  // kept, and the unchanged heading is said again with them.
  transcript.Describe(0, 0, {});
  EXPECT_EQ(transcript.Update(frame).lines,
            (std::vector<std::string>{"History:  Land", "         A   A  B", "         B"}));
}

TEST(LineWriter, LeavesThePromptOpenAndEditsTheFieldInPlace) {
  LineWriter writer;
  platform::TranscriptUpdate update;
  update.lines = {"Treasury : 100"};
  update.prompt = SpokenPrompt{"Name : ", ""};
  EXPECT_EQ(writer.Update(update, *update.prompt), "Treasury : 100\nName : ");
  platform::TranscriptUpdate typing;
  typing.typedChanged = true;
  EXPECT_EQ(writer.Update(typing, {"Name : ", "Alba"}), "Alba");
  // The common start Alb stays. One character is rubbed out with backspace, blank, backspace, and
  // then the two bytes of the new letter follow.
  EXPECT_EQ(writer.Update(typing, {"Name : ", "Alb\xc3\xa9"}), "\b \b\xc3\xa9");
  // Two rubouts for three bytes: erasing goes by characters, as the accented letter fills one
  // column.
  EXPECT_EQ(writer.Update(typing, {"Name : ", "Al"}), "\b \b\b \b");
  EXPECT_EQ(writer.SayPrompt({"Name : ", "Al"}), "\nName : Al");
  EXPECT_EQ(writer.ReadAll({"Treasury : 100"}, {"Name : ", "Al"}), "\nTreasury : 100\nName : Al");
  // Ends the line the prompt left open; with no line open the second call has nothing to write.
  EXPECT_EQ(writer.Finish(), "\n");
  EXPECT_EQ(writer.Finish(), "");
}

}  // namespace
