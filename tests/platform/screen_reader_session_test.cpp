// The screen-reader mode in a pseudo-terminal: a game from the title through
// one human turn to the year summary, spoken as plain lines on a dumb
// terminal; the reading keys; and the same game drawn as always.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/game_in_terminal.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::GameInTerminal;
using testing_support::GameSetup;

// A prompt the game asks and what the player types at it.
struct Step {
  const char* prompt;
  const char* keys;
};

constexpr const char* kContinue = "Please Press <Enter> to Continue.";
constexpr const char* kYearSummary = "Press <Enter> to Continue,  OR  <S>ave, <P>rint, or <E>nd.";

// One human country (Alba) against one computer country, seed 5: the
// start-up, then every prompt of Alba's first turn and the year's end. An
// amount's first Enter shows the recommended one, the second takes it.
const std::vector<Step> kGame = {
    {"Press <Enter> to Continue.", "\r"},
    {"Would you like to recall a SAVED Game ?", "n\r"},
    {"Would you like to Customize ?", "n\r"},
    {"How Many HUMAN Countries ?", "1\r"},
    {"How Many COMPUTER Countries ?", "1\r"},
    {"Name of HUMAN Country # 1  :", "Alba\r"},
    {"Name of COMPUTER country # 1 :", "Brix\r"},
    {"Choose :    <1> Defensive, <2> Regular, or <3> Agressive ?", "2\r"},
    {kContinue, "\r"},  // the army statistics
    {kContinue, "\r"},  // the year's report
    {kContinue, "\r"},  // its second page
    {"Input the Proper Number to Change, or <Enter>  :", "\r"},
    {"Choose :   <1> to BUY Food,  <2> to SELL Food, or <Enter>  :", "\r"},
    {"How Much for the Population ?", "\r\r"},
    {"Would you like to take out a loan  (<Y> or <N>) ?", "n\r"},
    {"How Much Would You like to Spend ?", "\r\r"},
    {"Type the Number of that Industry,  otherwise just <Enter>  :", "\r"},
    {"How Much to Spend on Soldier's Pay ?", "\r\r"},
    {"How Much to Spend on Oper./Maint. ?", "\r\r"},
    {"How Much to Spend on Research/Development ?", "0\r"},
    {"How Much to Spend on Defense ?", "0\r"},
    {"How Much to Spend on New Equipment ?", "0\r"},
    {"How Many Soldiers (Max = 22,419) to Draft ?", "0\r"},
    {"Type the number of the Country to Attack, or <Enter> :", "\r"},
    {kContinue, "\r"},  // Brix's report
    {kContinue, "\r"},  // and its second page
    {kContinue, "\r"},  // the battles of the year
    {kYearSummary, ""},
};

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "ih-reader-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path_); }
  GameSetup Setup(std::vector<std::string> arguments) const {
    GameSetup setup;
    setup.directory = path_;
    setup.arguments = std::move(arguments);
    return setup;
  }

 private:
  fs::path path_;
};

class ScreenReaderSession : public testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::HavePseudoTerminals()) GTEST_SKIP() << "no pseudo-terminals here";
  }
};

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The transcript as the lines a reader ends up with: carriage returns left
// out, each backspace taking back the character before it.
std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines(1);
  for (const char c : output) {
    std::string& line = lines.back();
    if (c == '\n') {
      lines.emplace_back();
    } else if (c == '\b') {
      while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
        line.pop_back();
      if (!line.empty()) line.pop_back();
    } else if (c != '\r') {
      line += c;
    }
  }
  return lines;
}

// The last line with text: the prompt, or the line that asks for a key where
// the game has left the cursor elsewhere (the title).
std::string LastLine(const std::string& output) {
  const std::vector<std::string> lines = Lines(output);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line)
    if (!Trimmed(*line).empty()) return *line;
  return {};
}

// Waits for each prompt (spoken: in what came after the last keys; drawn:
// until the game is quiet) and types its keys. Spoken, the line left open is
// the prompt: the cursor stands at its end.
class Player {
 public:
  Player(GameInTerminal& game, bool spoken) : game_(game), spoken_(spoken) {}
  void Play(const Step& step) {
    SCOPED_TRACE(step.prompt);
    if (spoken_) {
      ASSERT_TRUE(game_.WaitForOutput(step.prompt, typedAt_)) << game_.output();
      game_.Settle(100ms);
      EXPECT_EQ(Trimmed(LastLine(game_.output())), step.prompt);
    } else {
      game_.Settle(400ms);
    }
    game_.Type(step.keys);
    typedAt_ = game_.output().size();
  }

 private:
  GameInTerminal& game_;
  bool spoken_;
  std::size_t typedAt_ = 0;
};

bool IsBoxOrBlock(const std::string& output, std::size_t i) {
  // U+2500 to U+25BF: box drawing, blocks, shades and squares.
  return static_cast<unsigned char>(output[i]) == 0xE2 && i + 1 < output.size() &&
         static_cast<unsigned char>(output[i + 1]) >= 0x94 &&
         static_cast<unsigned char>(output[i + 1]) <= 0x96;
}

TEST_F(ScreenReaderSession, AHumanTurnIsSpokenPromptByPromptOnADumbTerminal) {
  Scratch scratch;
  GameSetup setup = scratch.Setup({"--screen-reader", "--seed=5"});
  setup.environment = {{"TERM", "dumb"}};
  GameInTerminal game(setup);
  Player player(game, true);
  for (const Step& step : kGame) player.Play(step);
  ASSERT_FALSE(HasFailure()) << game.output();

  const std::string& output = game.output();
  for (std::size_t i = 0; i < output.size(); ++i) {
    const auto byte = static_cast<unsigned char>(output[i]);
    ASSERT_TRUE(byte >= 0x20 || output[i] == '\n' || output[i] == '\r' || output[i] == '\b')
        << "control byte " << int{byte} << " at " << i;
    ASSERT_FALSE(IsBoxOrBlock(output, i)) << "box or block character at " << i;
  }
  // Every prompt is said once for each time it is asked, in the order asked.
  std::vector<std::string> said;
  for (const std::string& line : Lines(output))
    for (const Step& step : kGame)
      if (Trimmed(line).starts_with(step.prompt)) {
        said.push_back(step.prompt);
        break;
      }
  std::vector<std::string> asked;
  for (const Step& step : kGame) asked.push_back(step.prompt);
  EXPECT_EQ(said, asked) << output;
  // The year summary's table is read as its rows.
  EXPECT_NE(output.find("Year 1 Summary."), std::string::npos);
  EXPECT_NE(output.find("1 Alba        10,000"), std::string::npos);
  // For listening (scripts/speak-year.sh): the lines the reader ends up with.
  if (const char* keep = std::getenv("IH_SCREEN_READER_TRANSCRIPT")) {
    std::ofstream file(keep);
    for (const std::string& line : Lines(output))
      if (!Trimmed(line).empty()) file << Trimmed(line) << "\n";
  }
}

TEST_F(ScreenReaderSession, TheSameGameDrawnOnTheScreenEndsTheYearAlike) {
  Scratch spokenPlace;
  GameInTerminal spoken(spokenPlace.Setup({"--screen-reader", "--seed=5"}));
  Player speaking(spoken, true);
  for (const Step& step : kGame) speaking.Play(step);
  Scratch drawnPlace;
  GameInTerminal drawn(drawnPlace.Setup({"--seed=5"}));
  Player drawing(drawn, false);
  for (const Step& step : kGame) drawing.Play(step);
  ASSERT_TRUE(drawn.WaitForScreen(kYearSummary));
  EXPECT_NE(drawn.output().find("\x1b["), std::string::npos) << "the screen is drawn as always";
  // Every row of the summary's table says what the spoken game said.
  int rows = 0;
  for (int row = 1; row <= 25; ++row) {
    const std::string text = Trimmed(drawn.screen().Row(row));
    if (text.size() < 2 || text[1] != ' ' || text[0] < '1' || text[0] > '9') continue;
    ++rows;
    EXPECT_NE(spoken.output().find(text), std::string::npos) << text;
  }
  EXPECT_EQ(rows, 2);
}

TEST_F(ScreenReaderSession, TheReadingKeysSpeakAndTheGameNeverSeesThem) {
  Scratch scratch;
  GameSetup setup = scratch.Setup({"--seed=5"});
  setup.environment = {{"IH_SCREEN_READER", "1"}};
  GameInTerminal game(setup);
  Player player(game, true);
  for (std::size_t i = 0; i < 7; ++i) player.Play(kGame[i]);
  game.Settle(150ms);
  const std::string prompt = std::string(kGame[7].prompt) + " ";
  std::size_t from = game.output().size();
  // F1 (as xterm sends it) and Ctrl+R: the prompt again on a line of its own.
  for (const char* key : {"\x1bOP", "\x12"}) {
    game.Type(key);
    ASSERT_TRUE(game.WaitForOutput("\n" + prompt, from)) << key;
    game.Settle(150ms);
    EXPECT_EQ(Lines(game.output().substr(from)), (std::vector<std::string>{"", prompt}));
    from = game.output().size();
  }
  // F2 and Ctrl+W: the whole screen, then the prompt.
  for (const char* key : {"\x1bOQ", "\x17"}) {
    game.Type(key);
    ASSERT_TRUE(game.WaitForOutput(prompt, from)) << key;
    game.Settle(150ms);
    EXPECT_EQ(Lines(game.output().substr(from)),
              (std::vector<std::string>{"", "Name of COMPUTER country # 1 : Brix", prompt}));
    from = game.output().size();
  }
  // The field is as it was: the game goes on to the next prompt.
  for (std::size_t i = 7; i < 10; ++i) player.Play(kGame[i]);
}

}  // namespace
