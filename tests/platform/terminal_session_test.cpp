// The game in a real (pseudo-)terminal: how it ends on every signal and what
// it leaves the terminal in, terminals it cannot use, a window too small,
// Ctrl+L, character sets, NO_COLOR, and a print spooler that hangs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal_checks.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ExpectEndedBySignal;
using testing_support::ExpectTerminalGivenBack;
using testing_support::GameInTerminal;
using testing_support::GameSetup;
using testing_support::InTerminal;
using testing_support::ReadFile;
using testing_support::Scratch;
using testing_support::SgrParameters;

// Runs the game in a pseudo-terminal and judges it from outside: by the bytes it sends, the screen
// they make, the terminal's modes and the status the process ends with. A test fills a GameSetup
// from a Scratch folder, starts a GameInTerminal, and waits for a known text before it types or
// sends a signal, so that the game is met in a known state. Helpers play on to the end-of-year
// menu and put a hanging lpstat in the game's way for the printing tests.
constexpr const char* kTitle = "Proudly Presents";

// These four add nothing to InTerminal but a suite name, and take from it the skip where there are
// no pseudo-terminals.
class TerminalSignals : public InTerminal<testing::Test> {};
class TerminalWindow : public InTerminal<testing::Test> {};
class TerminalScreen : public InTerminal<testing::Test> {};
class TerminalColours : public InTerminal<testing::Test> {};

// Looks for a colour as a whole parameter between semicolons or the ends: "1;37;44" sets one,
// "1;5" does not. 39 and 49 do not match, as they only go back to the default colours.
bool SetsAColour(const std::string& parameters) {
  static const std::regex kColour("(^|;)(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)(;|$)");
  return std::regex_search(parameters, kColour);
}

// ---------------------------------------------------------------------------
// Signals

class EveryEndingSignal : public InTerminal<testing::TestWithParam<int>> {};

// The game must die of the signal itself, as a parent sees it in the wait status, and not exit
// with a number. The terminal is checked after the end, when nothing more can be sent to it by the
// game.
TEST_P(EveryEndingSignal, GivesTheTerminalBackAndEndsTheGameAsTheSignalDoes) {
  Scratch scratch;
  GameInTerminal game(scratch.Setup());
  ASSERT_TRUE(game.WaitForScreen(kTitle));
  game.Signal(GetParam());
  ExpectEndedBySignal(game.Ended(), GetParam());
  ExpectTerminalGivenBack(game);
}

// A function and not a constant table, because SIGRTMIN and SIGRTMAX are found at run time.
// SIGKILL and SIGSTOP have no place here: no program can catch them, so none can give the terminal
// back first.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,   SIGQUIT,      SIGTERM, SIGUSR1, SIGUSR2,
                              SIGALRM, SIGPROF,  SIGVTALRM,    SIGXCPU, SIGIO,   SIGPWR,
                              SIGSEGV, SIGBUS,   SIGFPE,       SIGILL,  SIGABRT, SIGTRAP,
                              SIGSYS,  SIGRTMIN, SIGRTMIN + 3, SIGRTMAX};
#ifdef SIGSTKFLT
  // Not defined on every architecture that Linux runs on.
  signals.push_back(SIGSTKFLT);
#endif
  return signals;
}

// Real-time signals have no abbreviation and sigabbrev_np gives null for them, which must not
// reach a std::string. They are named by their distance from the first, so SIGRTMIN + 3 is
// RealTime3.
std::string SignalName(const testing::TestParamInfo<int>& info) {
  if (info.param >= SIGRTMIN) return "RealTime" + std::to_string(info.param - SIGRTMIN);
  return sigabbrev_np(info.param);
}

INSTANTIATE_TEST_SUITE_P(AtTheTitle, EveryEndingSignal, testing::ValuesIn(EndingSignals()),
                         SignalName);

TEST_F(TerminalSignals, AtAFieldTheTerminalIsGivenBackToo) {
  for (int signal : {SIGTERM, SIGUSR1, SIGSEGV}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    Scratch scratch;
    GameInTerminal game(scratch.Setup());
    ASSERT_TRUE(game.WaitForScreen(kTitle));
    // No Enter follows the last 1, so the signal arrives while the field is still being filled in.
    game.Type("\rn\rn\r1");
    ASSERT_TRUE(game.WaitForScreen("How Many HUMAN Countries ? 1"));
    game.Signal(signal);
    ExpectEndedBySignal(game.Ended(), signal);
    ExpectTerminalGivenBack(game);
  }
}

// The default action of SIGXFSZ would end the game. That the next Enter still brings up the next
// screen shows it lives and reads keys.
TEST_F(TerminalSignals, TheFileSizeSignalIsIgnored) {
  Scratch scratch;
  GameInTerminal game(scratch.Setup());
  ASSERT_TRUE(game.WaitForScreen(kTitle));
  game.Signal(SIGXFSZ);
  game.Type("\r");
  EXPECT_TRUE(game.WaitForScreen("recall a SAVED Game"));
  game.Signal(SIGTERM);
  ExpectEndedBySignal(game.Ended(), SIGTERM);
}

// Two computer countries play the first year; returns at the end-of-year
// menu. Enter is pressed only where the screen asks for it.
bool PlayToTheEndOfYearMenu(GameInTerminal& game) {
  if (!game.WaitForScreen(kTitle)) return false;
  game.Type("\rn\rn\r0\r2\r\r\r\r\r");
  const auto end = std::chrono::steady_clock::now() + 60s;
  // The menu is looked for before the prompt, so no Enter is typed into the menu. The time limit
  // turns a game that is stuck into a failed test instead of an endless one.
  while (std::chrono::steady_clock::now() < end) {
    game.Settle(200ms);
    if (game.screen().Shows(">rint, or <")) return true;
    for (int row = 1; row <= 25; ++row)
      if (game.screen().Row(row).find("Press <Enter> to Continue.") != std::string::npos) {
        game.Type("\r");
        // One Enter for each look at the screen: if two rows showed the prompt, a second Enter
        // would go to whatever comes next.
        break;
      }
  }
  return false;
}

TEST_F(TerminalSignals, ASaveBeyondTheFileSizeLimitFailsAndTheGameGoesOn) {
  Scratch scratch;
  GameSetup setup = scratch.Setup();
  // Too small for the saved game. Because SIGXFSZ is ignored, the write beyond the limit fails
  // with an error that the game can report, where the signal would have killed it.
  setup.fileSizeLimit = 64;
  GameInTerminal game(setup);
  ASSERT_TRUE(PlayToTheEndOfYearMenu(game));
  game.Type("s");
  ASSERT_TRUE(game.WaitForScreen(">bort?"));
  game.Type("\r");
  EXPECT_TRUE(game.WaitForScreen("Disk Error"));
  // A failed save must not leave a cut-off file that could later be taken for a saved game.
  EXPECT_FALSE(fs::exists(scratch.path() / "IHGAME.DAT"));
  game.Signal(SIGTERM);
  ExpectEndedBySignal(game.Ended(), SIGTERM);
  ExpectTerminalGivenBack(game);
}

// ---------------------------------------------------------------------------
// A print spooler that hangs: lpstat answers nothing for a minute.

class HangingSpooler : public InTerminal<testing::Test> {
 protected:
  // Puts a shell script in the place of lpstat. It runs sleep in the background to learn its
  // process number, writes that to sleep.pid and waits. The line saying that the printer accepts
  // requests would come only after the 60 seconds, so a game that waited for it would find the
  // printer ready.
  HangingSpooler() {
    fs::create_directory(scratch_.path() / "bin");
    const fs::path lpstat = scratch_.path() / "bin" / "lpstat";
    std::ofstream(lpstat) << "#!/bin/sh\nsleep 60 &\necho $! > '"
                          << (scratch_.path() / "sleep.pid").string()
                          << "'\nwait $!\necho 'office accepting requests'\n";
    // The stream above is a temporary and closes at the end of its statement, so the script is
    // complete before it can be run.
    fs::permissions(lpstat, fs::perms::owner_all);
  }
  GameSetup PrintingGame() const {
    GameSetup setup = scratch_.Setup();
    setup.arguments = {"--printer", "lp:office"};
    setup.environment = {{"PATH", (scratch_.path() / "bin").string() + ":/usr/bin:/bin"}};
    return setup;
  }
  // Chooses Print at the menu and returns once lpstat runs.
  bool AskForPrinting(GameInTerminal& game) {
    if (!PlayToTheEndOfYearMenu(game)) return false;
    game.Type("p");
    const auto end = std::chrono::steady_clock::now() + 10s;
    // A missing file and one still empty both read as an empty string, so the loop ends only when
    // the process number is there, and with it the sleep.
    while (ReadFile(scratch_.path() / "sleep.pid").empty()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      game.Settle(20ms, 20ms);
    }
    return true;
  }
  // Whether the sleep that lpstat started runs no more (a zombie runs no more).
  bool SleepEnded() const {
    std::string pid = ReadFile(scratch_.path() / "sleep.pid");
    // Cuts the newline that echo wrote, which would otherwise end up in the middle of the /proc
    // path.
    pid.erase(pid.find_last_not_of("\n") + 1);
    // 250 looks 20 ms apart give the process about five seconds to go.
    for (int i = 0; i < 250; ++i) {
      const std::string stat = ReadFile("/proc/" + pid + "/stat");
      // The state letter follows the command name, as in "4711 (sleep) Z 1". The name stands in
      // parentheses and may hold some itself, so the last one is sought, and the letter is two
      // places after it. An empty read means that the process is gone.
      const auto close = stat.rfind(')');
      if (stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z"))
        return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  Scratch scratch_;
};

TEST_F(HangingSpooler, MeansThePrinterIsNotReadyAfterAFewSeconds) {
  GameInTerminal game(PrintingGame());
  ASSERT_TRUE(AskForPrinting(game));
  // The 20 seconds are well short of the script's minute, so the message cannot come from lpstat's
  // own answer.
  EXPECT_TRUE(game.WaitForScreen(">PRINTER NOT READY<", 20s));
  // The sleep is a child of lpstat, not of the game. Ending lpstat alone would leave it running.
  EXPECT_TRUE(SleepEnded());
  game.Signal(SIGTERM);
  ExpectEndedBySignal(game.Ended(), SIGTERM);
}

TEST_F(HangingSpooler, AnExitSignalMeanwhileEndsTheGameAndTheSpooler) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    // The number left by the pass before would make AskForPrinting return before the new lpstat
    // runs, and SleepEnded would look at the old process.
    fs::remove(scratch_.path() / "sleep.pid");
    GameInTerminal game(PrintingGame());
    ASSERT_TRUE(AskForPrinting(game));
    game.Signal(signal);
    // Three seconds, so a game that first sat out the spooler's minute would fail.
    ExpectEndedBySignal(game.Ended(3s), signal);
    ExpectTerminalGivenBack(game);
    EXPECT_TRUE(SleepEnded());
  }
}

TEST_F(HangingSpooler, ClosingTheTerminalMeanwhileEndsTheGameAndTheSpooler) {
  GameInTerminal game(PrintingGame());
  ASSERT_TRUE(AskForPrinting(game));
  game.CloseTerminal();
  // Only that the game ends is checked, not how, and there is no terminal left whose modes could
  // be compared.
  EXPECT_TRUE(game.Ended(3s).has_value());
  EXPECT_TRUE(SleepEnded());
}

// ---------------------------------------------------------------------------
// Terminals the game cannot use: one line, exit status 1, nothing drawn.

struct UnusableCase {
  const char* name;
  const char* term;
  // Rows and columns of 0 make a terminal that reports no size.
  unsigned short rows;
  unsigned short columns;
  // Without the program's name and the line end, which the test adds.
  const char* message;
};

class UnusableTerminal : public InTerminal<testing::TestWithParam<UnusableCase>> {};

TEST_P(UnusableTerminal, GetsOneMessageAndExitStatusOne) {
  const UnusableCase& c = GetParam();
  Scratch scratch;
  GameSetup setup = scratch.Setup();
  setup.environment = {{"TERM", c.term}};
  setup.rows = c.rows;
  setup.columns = c.columns;
  GameInTerminal game(setup);
  const std::optional<int> status = game.Ended();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1);
  const std::string line = std::string("imperial-helm: ") + c.message + "\r\n";
  // Compares everything the terminal received, so even one escape sequence before or after the
  // message fails the test. The line ends in "\r\n" because the terminal puts a carriage return
  // before the newline.
  EXPECT_EQ(game.output(), line);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, UnusableTerminal,
    testing::Values(
        UnusableCase{
            "CannotAddressTheCursor", "dumb", 25, 80,
            "the terminal type 'dumb' (TERM) cannot move the cursor, which the game needs"},
        UnusableCase{"Unknown", "no-such-terminal", 25, 80,
                     "the terminal type 'no-such-terminal' (TERM) is unknown"},
        UnusableCase{"TermUnset", "", 25, 80,
                     "TERM is not set, so the type of terminal is unknown (set it, for example to "
                     "xterm)"},
        // A terminal that reports no size has the 24 rows of its description;
        // LINES and COLUMNS would give it.
        UnusableCase{"TooSmallAndFixed", "xterm", 0, 0,
                     "the terminal is 80 x 24 and cannot be resized; the game needs at least 80 x "
                     "25 (if the screen is larger, set LINES and COLUMNS to its size)"}),
    [](const testing::TestParamInfo<UnusableCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The window, the screen, its characters and colours

TEST_F(TerminalWindow, TooSmallItShowsAMessageAndKeysTypedMeanwhileAreForNoPrompt) {
  Scratch scratch;
  GameSetup setup = scratch.Setup();
  // One row short of the 25 the game needs.
  setup.rows = 24;
  GameInTerminal game(setup);
  ASSERT_TRUE(game.WaitForScreen("Please make the window at least 80 x 25 (now 80 x 24)."));
  game.Type("\r");
  // Gives the game time to take the Enter while the window is still too small. Resized at once, it
  // might read the key only afterwards and rightly use it at the title.
  game.Settle();
  game.Resize(25, 80);
  ASSERT_TRUE(game.WaitForScreen(kTitle));
  game.Settle();
  // Had the Enter been kept, the title would already have given way to this question.
  EXPECT_FALSE(game.screen().Shows("recall a SAVED Game"));
  game.Type("\r");
  EXPECT_TRUE(game.WaitForScreen("recall a SAVED Game"));
}

// What the refusal of a terminal without a size says works: LINES and
// COLUMNS give its size.
TEST_F(TerminalWindow, WithoutASizeOfItsOwnLinesAndColumnsGiveIt) {
  Scratch scratch;
  GameSetup setup = scratch.Setup();
  setup.rows = 0;
  setup.columns = 0;
  setup.environment = {{"LINES", "25"}, {"COLUMNS", "80"}};
  GameInTerminal game(setup);
  ASSERT_TRUE(game.WaitForScreen(kTitle));
  game.Type("\r");
  EXPECT_TRUE(game.WaitForScreen("recall a SAVED Game"));
  game.Signal(SIGTERM);
  ExpectEndedBySignal(game.Ended(), SIGTERM);
}

TEST_F(TerminalScreen, CtrlLSendsTheWholeScreenAgain) {
  Scratch scratch;
  GameInTerminal game(scratch.Setup());
  ASSERT_TRUE(game.WaitForScreen(kTitle));
  game.Settle();
  // Marks where the output stands, so that only what Ctrl+L brings is searched and not the first
  // drawing of the title.
  const std::size_t before = game.output().size();
  game.Type("\x0c");
  game.Settle();
  const std::string redrawn = game.output().substr(before);
  // Cursor home and clear screen: curses sends these for a full repaint, while an ordinary refresh
  // sends just the cells that changed.
  EXPECT_NE(redrawn.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_NE(redrawn.find(kTitle), std::string::npos);
  EXPECT_NE(redrawn.find("IMPERIAL HELM PLUS"), std::string::npos);
}

bool HasUpperBytes(const std::string& text) {
  // Where char is signed, the byte E2 is -30 and would not compare as 0x80 or more without the
  // cast.
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

struct LocaleCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> environment;
  bool utf8;
};

class TerminalLocale : public InTerminal<testing::TestWithParam<LocaleCase>> {};

// The title's frame is the double rule: UTF-8, or the terminal's own
// horizontal line, never UTF-8 bytes to a terminal that does not take them.
TEST_P(TerminalLocale, DrawsTheFrameInTheTerminalsCharacterSet) {
  Scratch scratch;
  GameSetup setup = scratch.Setup();
  setup.environment = GetParam().environment;
  GameInTerminal game(setup);
  ASSERT_TRUE(game.WaitForScreen(kTitle));
  game.Settle();
  if (GetParam().utf8) {
    // Two double rules side by side, U+2550 in UTF-8, as in the frame's top edge.
    EXPECT_NE(game.output().find("\xE2\x95\x90\xE2\x95\x90"), std::string::npos);
  } else {
    EXPECT_FALSE(HasUpperBytes(game.output()));
    // ESC ( 0 switches to the terminal's line-drawing set, in which the letter q is a horizontal
    // line. The screen kept by the test holds the letters as sent, so the top edge reads as 80
    // times q.
    EXPECT_NE(game.output().find("\x1b(0"), std::string::npos);
    EXPECT_EQ(game.screen().Row(1), std::string(80, 'q'));
  }
}

// The names alone decide. No locale, C and POSIX are drawn in UTF-8, and so is a UTF-8 locale that
// is not installed. Another character set in the name, or a language without one such as fr_FR,
// means line drawing. LC_CTYPE outranks LANG, so Latin1InCtype is not UTF-8 although its LANG is.
INSTANTIATE_TEST_SUITE_P(
    Locales, TerminalLocale,
    testing::Values(LocaleCase{"None", {}, true}, LocaleCase{"C", {{"LC_ALL", "C"}}, true},
                    LocaleCase{"Posix", {{"LANG", "POSIX"}}, true},
                    LocaleCase{"Utf8", {{"LANG", "C.UTF-8"}}, true},
                    LocaleCase{"Utf8NotInstalled", {{"LANG", "xx_XX.UTF-8"}}, true},
                    LocaleCase{"Latin1", {{"LANG", "en_US.ISO-8859-1"}}, false},
                    LocaleCase{"Latin1InCtype",
                               {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "de_DE.ISO-8859-15@euro"}},
                               false},
                    LocaleCase{"LegacyWithoutCharset", {{"LC_ALL", "fr_FR"}}, false}),
    [](const testing::TestParamInfo<LocaleCase>& info) { return info.param.name; });

TEST_F(TerminalColours, NoColorDrawsWithAttributesOnly) {
  Scratch scratch;
  GameSetup setup = scratch.Setup();
  setup.environment = {{"NO_COLOR", "1"}};
  GameInTerminal game(setup);
  ASSERT_TRUE(game.WaitForScreen(kTitle));
  game.Settle();
  // Without colours the title must still stand out, so bold (1) and blink (5) each have to appear
  // in some sequence. The patterns match whole parameters: "1;5" has both, "31" has neither.
  bool bold = false;
  bool blink = false;
  for (const std::string& parameters : SgrParameters(game.output())) {
    EXPECT_FALSE(SetsAColour(parameters)) << parameters;
    bold = bold || std::regex_search(parameters, std::regex("(^|;)1(;|$)"));
    blink = blink || std::regex_search(parameters, std::regex("(^|;)5(;|$)"));
  }
  EXPECT_TRUE(bold);
  EXPECT_TRUE(blink);
}

TEST_F(TerminalColours, AnEmptyNoColorLeavesTheColours) {
  Scratch scratch;
  GameSetup setup = scratch.Setup();
  setup.environment = {{"NO_COLOR", ""}};
  GameInTerminal game(setup);
  ASSERT_TRUE(game.WaitForScreen(kTitle));
  game.Settle();
  // 44 is 40 plus blue's 4, the background of the game. One sequence that sets it is enough to
  // show that colours are still in use.
  bool blueBackground = false;
  for (const std::string& parameters : SgrParameters(game.output()))
    blueBackground = blueBackground || std::regex_search(parameters, std::regex("(^|;)44(;|$)"));
  EXPECT_TRUE(blueBackground);
}

}  // namespace
