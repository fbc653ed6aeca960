/*
 * Passes argument lists straight to the parser and looks at the error and options it returns,
 * without starting the program. An empty error means the list was taken, and then the values are
 * compared; a refused list is recognised by a piece of its message. The tests share no state, so
 * they can run in any order. The last one reads the usage text instead of parsing.
 */
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::Charset;
using app::ParseOptions;

TEST(Options, AcceptsEveryOptionInBothForms) {
  const app::ParsedOptions separate =
      ParseOptions({"--seed", "42", "--printer", "report.txt", "--save", "games/a.dat", "--charset",
                    "ascii", "--help", "--version"});
  // The closing "--" ends the options; with nothing after it the list is still taken, while an
  // argument after it is refused further down.
  const app::ParsedOptions joined =
      ParseOptions({"--seed=42", "--printer=report.txt", "--save=games/a.dat", "--charset=ascii",
                    "-h", "-V", "--"});
  for (const app::ParsedOptions& parsed : {separate, joined}) {
    // ASSERT_EQ leaves the test at the first refusal, so the values of a list that failed to parse
    // are not compared.
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.seed, 42u);
    EXPECT_EQ(parsed.options.printer, "report.txt");
    EXPECT_EQ(parsed.options.save, "games/a.dat");
    EXPECT_EQ(parsed.options.charset, Charset::kAscii);
    EXPECT_TRUE(parsed.options.help);
    EXPECT_TRUE(parsed.options.version);
  }
}

TEST(Options, LeavesTheDefaultsWithoutArguments) {
  const app::ParsedOptions parsed = ParseOptions({});
  ASSERT_EQ(parsed.error, "");
  EXPECT_FALSE(parsed.options.seed);
  // The printer and the save file test false when not given, which keeps "none" apart from an
  // empty name, itself refused as a bad value.
  EXPECT_FALSE(parsed.options.printer);
  EXPECT_FALSE(parsed.options.save);
  EXPECT_EQ(parsed.options.charset, Charset::kAuto);
  EXPECT_FALSE(parsed.options.help || parsed.options.version);
}

TEST(Options, TakesTheUsualShortForms) {
  struct Case {
    std::vector<std::string> args;
    // The seed covers the whole 32-bit range: 0 is a real seed and 4294967295 the largest.
    uint32_t seed;
    Charset charset;
  };
  // "--se" can only begin --seed, whereas "--s" is refused as ambiguous in the next test, so a new
  // option starting with "se" would break this case.
  for (const Case& c :
       {Case{{"--seed=0", "--charset=auto"}, 0, Charset::kAuto},
        Case{{"--seed", "4294967295", "--charset", "utf8"}, 4294967295u, Charset::kUtf8},
        // A long option can be shortened while the beginning names only it.
        Case{{"--se=7", "--ch=ascii"}, 7, Charset::kAscii}}) {
    const app::ParsedOptions parsed = ParseOptions(c.args);
    ASSERT_EQ(parsed.error, "") << c.args[0];
    EXPECT_EQ(parsed.options.seed, c.seed);
    EXPECT_EQ(parsed.options.charset, c.charset);
  }
  // Two flags behind one dash are read as -h and -V.
  const app::ParsedOptions cluster = ParseOptions({"-hV"});
  EXPECT_TRUE(cluster.options.help && cluster.options.version) << cluster.error;
}

TEST(Options, RefusesWhatItCannotUseAndNamesIt) {
  struct Case {
    std::vector<std::string> args;
    // A piece of the expected message, enough to show which argument or rule was blamed.
    const char* says;
  };
  // Some cases fix how the parser reads. "--sed" is no beginning of "--seed", so it is unknown
  // rather than shortened. In "--seed -1" the dash does not make the value an option. With two
  // mistakes the first is named: "--bogus" before "--seed=x". --charset=auto is refused beside
  // --tournament although auto is the default, and although it comes first, so the check must know
  // what was given and not depend on order.
  for (const Case& c : {
           Case{{"--sed", "1"}, "unknown option '--sed'"},
           Case{{"-x"}, "unknown option '-x'"},
           Case{{"--s=1"}, "ambiguous option '--s=1'"},
           Case{{"--seed"}, "option --seed needs a value"},
           Case{{"--printer"}, "option --printer needs a value"},
           Case{{"--help=yes"}, "option --help takes no value"},
           Case{{"--seed", "-1"}, "'-1'"},
           Case{{"--seed=12x"}, "'12x'"},
           Case{{"--seed="}, "bad value for --seed: ''"},
           Case{{"--seed", "99999999999"}, "'99999999999'"},
           Case{{"--printer", ""}, "bad value for --printer"},
           Case{{"--printer=lp:bad!queue"}, "bad print queue name 'bad!queue'"},
           Case{{"--printer", "lp:-oX"}, "bad print queue name '-oX'"},
           Case{{"--printer=lp:"}, "bad print queue name ''"},
           Case{{"--save="}, "bad value for --save"},
           Case{{"--charset", "latin1"}, "bad value for --charset: 'latin1'"},
           Case{{"extra"}, "unexpected argument 'extra'"},
           Case{{"--", "--seed=1"}, "unexpected argument '--seed=1'"},
           Case{{"--seed=1", "--bogus", "--seed=x"}, "'--bogus'"},
           Case{{"--tournament=0"}, "bad value for --tournament: '0'"},
           Case{{"--tournament=5", "--countries=10"}, "bad value for --countries: '10'"},
           Case{{"--tournament=5", "--countries=1"}, "bad value for --countries: '1'"},
           Case{{"--tournament=5", "--jobs=0"}, "bad value for --jobs: '0'"},
           Case{{"--tournament=5", "--strategies=1,4"}, "bad value for --strategies: '1,4'"},
           Case{{"--tournament=5", "--strategies=1,"}, "bad value for --strategies: '1,'"},
           Case{{"--tournament=5", "--strategies=12"}, "bad value for --strategies: '12'"},
           Case{{"--tournament=5", "--strategies=1,2"}, "--strategies names 2 countries"},
           Case{{"--tournament=5", "--countries=3", "--strategies=1,2"},
                "--strategies names 2 countries"},
           Case{{"--countries=3"}, "go with --tournament"},
           Case{{"--csv=games.csv"}, "go with --tournament"},
           // Waits a clock cannot count, or that spin a core.
           Case{{"--replay=a.rec", "--speed=1e-300"}, "bad value for --speed: '1e-300'"},
           Case{{"--replay=a.rec", "--speed=4.9e-324"}, "bad value for --speed"},
           Case{{"--replay=a.rec", "--speed=0.009"}, "(0, or a number from 0.01 to 1000)"},
           Case{{"--replay=a.rec", "--speed=1000.5"}, "bad value for --speed"},
           Case{{"--replay=a.rec", "--speed=-0.5"}, "bad value for --speed"},
           Case{{"--replay=a.rec", "--speed=nan"}, "bad value for --speed"},
           // Options a tournament would ignore without a word.
           Case{{"--tournament=5", "--save=x.dat"}, "--save, --printer and --charset do not go"},
           Case{{"--tournament=5", "--printer=lp"}, "do not go with --tournament"},
           Case{{"--charset=auto", "--tournament=5"}, "do not go with --tournament"},
       }) {
    const app::ParsedOptions parsed = ParseOptions(c.args);
    EXPECT_NE(parsed.error.find(c.says), std::string::npos) << parsed.error;
    // The message has to stay on one line for every refused list.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

// Both ends of the range, 0.01 and 1000, are taken, and 0 as a separate case below it; the test
// above refuses 0.009 and 1000.5.
TEST(Options, TakesEverySpeedAReplayCanWaitFor) {
  for (const char* speed : {"0", "0.01", "0.125", "1", "1000"}) {
    const app::ParsedOptions parsed = ParseOptions({"--replay=a.rec", "--speed", speed});
    EXPECT_EQ(parsed.error, "") << speed;
  }
}

TEST(Options, TakesATournamentWithItsOwnOptions) {
  const app::ParsedOptions parsed =
      ParseOptions({"--tournament", "1000", "--countries=3", "--strategies", "3,1,2", "--jobs=4",
                    "--csv", "games.csv", "--seed=9"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.tournamentGames, 1000);
  EXPECT_EQ(parsed.options.countries, 3);
  // Three strategies match --countries=3 and keep their order, 3 first.
  EXPECT_EQ(parsed.options.strategies, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(parsed.options.jobs, 4);
  EXPECT_EQ(parsed.options.csv, "games.csv");
  EXPECT_EQ(parsed.options.seed, 9u);
  const app::ParsedOptions oneForAll = ParseOptions({"--tournament=5", "--strategies=2"});
  ASSERT_EQ(oneForAll.error, "");
  // A single strategy stands for all countries: the list stays one entry long and the number of
  // countries stays unset, so the parser does not fill in either.
  EXPECT_EQ(oneForAll.options.strategies, (std::vector<int>{2}));
  EXPECT_FALSE(oneForAll.options.countries);
}

TEST(Options, ShowsALongOrUnprintableArgumentShortenedAndHarmless) {
  // Of the 100000 digits the message quotes the first 40 and then "...", which keeps it under 200
  // characters.
  const std::string huge(100000, '7');
  const app::ParsedOptions parsed = ParseOptions({"--seed", huge});
  EXPECT_NE(parsed.error.find("'" + huge.substr(0, 40) + "...'"), std::string::npos);
  EXPECT_LT(parsed.error.size(), 200u);

  // The escape and bell characters each become "?", while the printable "[2J" between them stays;
  // printed raw, the sequence would clear a terminal's screen.
  const app::ParsedOptions escape = ParseOptions({"--charset=\x1b[2J\x07"});
  EXPECT_NE(escape.error.find("'?[2J?'"), std::string::npos) << escape.error;
}

TEST(Options, HelpNamesEveryOptionKeyFileAndExitStatus) {
  const std::string help = app::UsageText();
  for (const char* item :
       {"--seed=N", "--printer=DEST", "--save=FILE", "--charset=SET", "-h, --help", "-V, --version",
        "--tournament=GAMES", "--countries=N", "--strategies=LIST", "--jobs=J", "--csv=FILE",
        "Keys:", "Ctrl+L", "Files:", "IHGAME.DAT", "Exit status:", "128+N", "NO_COLOR"})
    EXPECT_NE(help.find(item), std::string::npos) << item;
  // Walks the help line by line, start moving just past each newline. The length leaves the
  // newline out, so 79 characters fit a terminal of 80 columns.
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
}

}  // namespace
