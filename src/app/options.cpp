/*
 * Turns the command line's arguments into a filled Options, or into one line saying why they were
 * refused. ParseOptions lets getopt_long split the arguments and hands each value to a Check
 * function, which stores it and returns an empty string, or returns the complaint and ends the
 * parsing. Rules between options, such as a speed needing a replay, wait until every argument has
 * been read, so the order on the command line does not matter to them. An option getopt_long
 * itself refuses is worded by Refusal. Nothing here opens or looks for a file.
 */
#include "app/options.hpp"

#include <getopt.h>

#include <charconv>
#include <string_view>

#include "console/double_from_chars.hpp"
#include "platform/print_queue.hpp"

namespace app {

namespace {

// The codes start at 256, above any character, so that a long option's code cannot collide with
// 'h', 'V' or the '?' and ':' that getopt_long returns for a refusal.
enum OptionCode : int {
  kSeed = 256,
  kPrinter,
  kSave,
  kCharset,
  kRecord,
  kReplay,
  kSpeed,
  kHistory,
  kTournament,
  kCountries,
  kStrategies,
  kJobs,
  kCsv,
  kEndChart,
  kScreenReader,
  kOpponents,
  kThink
};

// With a null flag pointer, getopt_long returns the last field of the row, the code ParseOptions
// switches on. The row of nulls must stay last: getopt_long and the loop in LongOptionNamed both
// stop at it. A new option needs a row here, a code above and a case in ParseOptions, or it ends
// in the default case as a refusal.
constexpr option kLongOptions[] = {
    {"seed", required_argument, nullptr, kSeed},
    {"printer", required_argument, nullptr, kPrinter},
    {"save", required_argument, nullptr, kSave},
    {"charset", required_argument, nullptr, kCharset},
    {"record", required_argument, nullptr, kRecord},
    {"replay", required_argument, nullptr, kReplay},
    {"speed", required_argument, nullptr, kSpeed},
    {"history", required_argument, nullptr, kHistory},
    {"tournament", required_argument, nullptr, kTournament},
    {"countries", required_argument, nullptr, kCountries},
    {"strategies", required_argument, nullptr, kStrategies},
    {"jobs", required_argument, nullptr, kJobs},
    {"csv", required_argument, nullptr, kCsv},
    {"end-chart", no_argument, nullptr, kEndChart},
    {"screen-reader", no_argument, nullptr, kScreenReader},
    {"opponents", required_argument, nullptr, kOpponents},
    {"think", required_argument, nullptr, kThink},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// An argument as it appears in a message: control characters cannot reach
// the terminal, and a long one is cut to its first 40 characters.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string shown;
  for (char c : text.substr(0, kShown)) {
    // Where char is signed, bytes from 0x80 up are negative and would all pass as below 0x20. As
    // unsigned they are kept, so UTF-8 letters in a path stay letters.
    const auto byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  // A text of exactly 40 bytes is shown whole without dots; one of 41 shows 40 and the dots.
  if (text.size() > kShown) shown += "...";
  return "'" + shown + "'";
}

// The long option an argument such as "--se=1" stands for: the one named in
// full, else the only one it begins; nullptr when there is none or several.
const option* LongOptionNamed(std::string_view argument, int& matches) {
  // The argument must begin with two dashes, which Refusal tests first; substr throws on a text
  // shorter than 2.
  std::string_view name = argument.substr(2);
  // Without a '=' find gives npos, and substr then keeps the whole name.
  name = name.substr(0, name.find('='));
  const option* found = nullptr;
  matches = 0;
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    const std::string_view candidate = o->name;
    // A full name settles it at once, whatever prefix matches were counted before it.
    if (candidate == name) {
      matches = 1;
      return o;
    }
    // For "--se=1" the name is "se", which only "seed" begins with, so matches ends at 1. For
    // "--re" both "record" and "replay" count, matches is 2 and the result is nullptr; Refusal
    // reads the count to tell ambiguous from unknown.
    if (candidate.substr(0, name.size()) == name) {
      found = o;
      ++matches;
    }
  }
  return matches == 1 ? found : nullptr;
}

// Why getopt_long refused the argument it stopped at.
std::string Refusal(std::string_view argument, int shortOption, bool missingValue) {
  if (argument.substr(0, 2) != "--") {
    const std::string name = "-" + std::string(1, static_cast<char>(shortOption));
    return "unknown option " + Quoted(name);
  }
  int matches = 0;
  const option* o = LongOptionNamed(argument, matches);
  if (matches > 1) return "ambiguous option " + Quoted(argument);
  if (o == nullptr) return "unknown option " + Quoted(argument);
  // From here on the message uses the name from the table, so a shortened "--se" without a value
  // is reported as "option --seed needs a value".
  const std::string name = std::string("--") + o->name;
  if (missingValue) return "option " + name + " needs a value";
  // The option is known and its value is not missing, which leaves a value given to an option that
  // takes none, as in "--help=1".
  return "option " + name + " takes no value";
}

// Like the other Check functions, returns an empty string for a good value and a whole message for
// a bad one, and the seed is stored only when it is good.
std::string CheckSeed(const std::string& text, Options& options) {
  uint32_t seed = 0;
  // from_chars takes no leading space and no plus sign, and for an unsigned type no minus either.
  // "-1" fails at its first character, 4294967296 is out of range, and "7x" stops before the x,
  // which the comparison of end with the text's end catches.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    return "bad value for --seed: " + Quoted(text) + " (a whole number from 0 to 4294967295)";
  options.seed = seed;
  return {};
}

std::string CheckPrinter(const std::string& text, Options& options) {
  if (text.empty()) return "bad value for --printer: it must not be empty";
  // Searching backwards from position 0 can only match there, so this tests whether the text
  // begins with "lp:". Only the queue name after it is checked; any other text that is not empty
  // is taken as it is.
  if (text.rfind("lp:", 0) == 0 && !platform::IsQueueName(text.substr(3)))
    return "bad print queue name " + Quoted(text.substr(3)) + " for --printer (" +
           platform::kQueueNameRule + ")";
  options.printer = text;
  return {};
}

// The names must match exactly: "UTF8" is refused, and the character set then stays what it was.
std::string CheckCharset(const std::string& text, Options& options) {
  if (text == "auto") {
    options.charset = Charset::kAuto;
  } else if (text == "utf8") {
    options.charset = Charset::kUtf8;
  } else if (text == "ascii") {
    options.charset = Charset::kAscii;
  } else {
    return "bad value for --charset: " + Quoted(text) + " (auto, utf8 or ascii)";
  }
  return {};
}

// A file named for --record, --replay or --history.
std::string CheckFile(const char* option, const std::string& text,
                      std::optional<std::string>& file) {
  // Serves --save and --csv as well. An empty path is refused here so that later code may take a
  // path that is set as one that names something. When an option is given twice, the last path
  // stays.
  if (text.empty()) return std::string("bad value for ") + option + ": it must not be empty";
  file = text;
  return {};
}

// The slowest pace a replay takes: below it the waits between keys would
// outgrow what the clock can count, and the replay would spin waiting.
constexpr double kSlowestSpeed = 0.01;

std::string CheckSpeed(const std::string& text, Options& options) {
  double speed = -1;
  const auto [end, ec] = console::DoubleFromChars(text.data(), text.data() + text.size(), speed);
  // The range is written as what is accepted and then negated, so a value that compares false with
  // everything (NaN) is refused too. Zero needs its own test because it lies below the slowest
  // speed: 0 passes, 0.005 does not.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !(speed == 0 || (speed >= kSlowestSpeed && speed <= 1000)))
    return "bad value for --speed: " + Quoted(text) + " (0, or a number from 0.01 to 1000)";
  options.speed = speed;
  return {};
}

// A replay holds its own seed, and the speed is the replay's.
std::string CheckReplayOptions(const Options& options, bool charsetGiven) {
  // Comes first, so "--tournament=5 --speed=2" is told that the two do not go together, not that
  // --speed wants a --replay.
  if (options.tournamentGames &&
      (options.record || options.replay || options.speed || options.history))
    return "--record, --replay, --speed and --history do not go with --tournament";
  // A tournament has no screen, no saved game and no printer: these would
  // be ignored without a word.
  if (options.tournamentGames && (options.save || options.printer || charsetGiven))
    return "--save, --printer and --charset do not go with --tournament";
  if (options.speed && !options.replay) return "--speed goes with --replay";
  if (options.seed && options.replay)
    return "--seed does not go with --replay: the recording holds the seed";
  return {};
}

// A whole number from low to high, or nothing.
std::optional<long long> WholeNumber(const std::string& text, long long low, long long high) {
  long long n = 0;
  // A number too long for long long sets ec and is refused, never wrapped round. Both limits count
  // as inside the range, and digits followed by anything else are refused.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < low || n > high)
    return std::nullopt;
  return n;
}

std::string CheckTournament(const std::string& text, Options& options) {
  // The result goes straight into the options, so after a refused value tournamentGames is empty,
  // which is what the next line tests.
  options.tournamentGames = WholeNumber(text, 1, 100000000);
  if (!options.tournamentGames)
    return "bad value for --tournament: " + Quoted(text) + " (a number of games from 1)";
  return {};
}

std::string CheckCountries(const std::string& text, Options& options) {
  const auto n = WholeNumber(text, 2, 9);
  if (!n) return "bad value for --countries: " + Quoted(text) + " (2 to 9)";
  // The value is between 2 and 9 here, so narrowing it to int loses nothing.
  options.countries = static_cast<int>(*n);
  return {};
}

// Only sets a number that was asked for; without --jobs the field keeps the value it began with.
std::string CheckJobs(const std::string& text, Options& options) {
  const auto n = WholeNumber(text, 1, 1024);
  if (!n) return "bad value for --jobs: " + Quoted(text) + " (1 to 1024 worker threads)";
  options.jobs = static_cast<int>(*n);
  return {};
}

std::string CheckStrategies(const std::string& text, Options& options) {
  // A second --strategies replaces the first list; without this its entries would be added to the
  // old ones.
  options.strategies.clear();
  // A list of n digits has n - 1 commas, so its length is odd, and 17 is nine digits with eight
  // commas, matching the most countries --countries takes. An empty text or a trailing comma gives
  // an even length and fails here.
  const bool wellFormed = text.size() % 2 == 1 && text.size() <= 17;
  for (size_t i = 0; wellFormed && i < text.size(); i += 2) {
    // Digits stand at the even places and commas at the odd ones. The last digit has nothing after
    // it, so the comma is looked for only inside the text.
    if (text[i] < '1' || text[i] > '3' || (i + 1 < text.size() && text[i + 1] != ',')) break;
    options.strategies.push_back(text[i] - '0');
  }
  // A loop that broke off leaves too few entries. "3,1,2" has 5 characters and must give (5 + 1) /
  // 2 = 3 entries; "3;1" breaks at its first digit and gives 0 where 2 are due.
  if (!wellFormed || options.strategies.size() != (text.size() + 1) / 2)
    return "bad value for --strategies: " + Quoted(text) +
           " (1, 2 or 3 for each country, separated by commas)";
  return {};
}

// The tournament's own options need --tournament, and a list of strategies
// names one for every country or one for all.
std::string CheckOpponents(const std::string& text, Options& options) {
  // ParseLevels fills the list and returns why it could not, with an empty text for success; its
  // reason is put in brackets behind the value.
  const std::string why = game::ParseLevels(text, options.opponents);
  if (!why.empty()) return "bad value for --opponents: " + Quoted(text) + " (" + why + ")";
  return {};
}

std::string CheckThink(const std::string& text, Options& options) {
  // The message below takes the same constant, so the limit it names cannot drift from the one
  // tested.
  const auto n = WholeNumber(text, 0, game::kMaxThinkMs);
  if (!n)
    return "bad value for --think: " + Quoted(text) + " (0 to " +
           std::to_string(game::kMaxThinkMs) + " milliseconds)";
  options.thinkMs = static_cast<int>(*n);
  return {};
}

// A recording holds the levels its game was played at.
std::string CheckOpponentOptions(const Options& options) {
  if (options.replay && (!options.opponents.empty() || options.thinkMs))
    return "--opponents and --think do not go with --replay: the recording holds them";
  const size_t n = options.opponents.size();
  // An empty list or a single level fits any number of countries. Several levels need --countries
  // with just that number: "--opponents=tuned,classic" in a tournament wants --countries=2.
  // Outside a tournament the length is not checked here.
  if (options.tournamentGames && n > 1 &&
      (!options.countries || static_cast<size_t>(*options.countries) != n))
    return "--opponents names " + std::to_string(n) +
           " countries: give one level for all, or --countries " + std::to_string(n);
  return {};
}

std::string CheckTournamentOptions(const Options& options) {
  // --seed, --opponents and --think are left out because they also go with an ordinary game.
  const bool own = options.countries || !options.strategies.empty() || options.jobs || options.csv;
  if (own && !options.tournamentGames)
    return "--countries, --strategies, --jobs and --csv go with --tournament";
  const size_t n = options.strategies.size();
  // Without --countries the number is drawn for each game, and a list could not fit them all.
  // "3,1,2" is therefore accepted only with --countries=3.
  if (n > 1 && (!options.countries || static_cast<size_t>(*options.countries) != n))
    return "--strategies names " + std::to_string(n) +
           " countries: give one strategy for all, or --countries " + std::to_string(n);
  return {};
}

}  // namespace

// The caller must look at error before using the options: after a refusal they hold whatever was
// stored up to then. getopt_long works on global variables, so two threads must not be in here at
// once.
ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  // getopt_long skips the first entry as the program's name. Without this one the first real
  // argument would be passed over.
  std::vector<std::string> storage{"imperial-helm"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // storage must not grow after this loop: the pointers lead into its strings, and a reallocation
  // would leave them dangling. The strings are copies because getopt_long wants pointers to
  // writable text, which the const args cannot give.
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  // getopt_long keeps its place in globals: 0 starts it afresh, and its own
  // messages are replaced by the one line below.
  optind = 0;
  opterr = 0;
  // Set even for "--charset=auto", which names the default, so that a tournament refuses it like
  // any other character set.
  bool charsetGiven = false;
  for (;;) {
    // The colon at the front of the short options makes a missing value come back as ':' and not
    // as '?'; Refusal needs the difference for its message.
    const int code = getopt_long(argc, argv.data(), ":hV", kLongOptions, nullptr);
    if (code == -1) break;
    // optarg is null for an option without a value, and a std::string must not be built from null.
    std::string value = optarg != nullptr ? optarg : "";
    switch (code) {
      case 'h':
        // Does not end the parsing: a bad option after --help is still reported, and the rules
        // between options still apply.
        parsed.options.help = true;
        break;
      case 'V':
        parsed.options.version = true;
        break;
      case kSeed:
        parsed.error = CheckSeed(value, parsed.options);
        break;
      case kPrinter:
        parsed.error = CheckPrinter(value, parsed.options);
        break;
      case kSave:
        parsed.error = CheckFile("--save", value, parsed.options.save);
        break;
      case kCharset:
        charsetGiven = true;
        parsed.error = CheckCharset(value, parsed.options);
        break;
      case kRecord:
        parsed.error = CheckFile("--record", value, parsed.options.record);
        break;
      case kReplay:
        parsed.error = CheckFile("--replay", value, parsed.options.replay);
        break;
      case kSpeed:
        parsed.error = CheckSpeed(value, parsed.options);
        break;
      case kHistory:
        parsed.error = CheckFile("--history", value, parsed.options.history);
        break;
      case kTournament:
        parsed.error = CheckTournament(value, parsed.options);
        break;
      case kCountries:
        parsed.error = CheckCountries(value, parsed.options);
        break;
      case kStrategies:
        parsed.error = CheckStrategies(value, parsed.options);
        break;
      case kJobs:
        parsed.error = CheckJobs(value, parsed.options);
        break;
      case kCsv:
        parsed.error = CheckFile("--csv", value, parsed.options.csv);
        break;
      case kEndChart:
        parsed.options.endChart = true;
        break;
      case kScreenReader:
        parsed.options.screenReader = true;
        break;
      case kOpponents:
        parsed.error = CheckOpponents(value, parsed.options);
        break;
      case kThink:
        parsed.error = CheckThink(value, parsed.options);
        break;
      default:
        parsed.error = Refusal(argv[optind - 1], optopt, code == ':');
        break;
    }
    // Must stop at the first complaint: most cases assign error anew, and a good option after a
    // bad one would empty it again.
    if (!parsed.error.empty()) return parsed;
  }
  // getopt_long moves words that are not options behind the options, or stops at the first of
  // them, so any that were given start at optind, including those after "--". The first one is
  // named.
  if (optind < argc) {
    parsed.error = "unexpected argument " + Quoted(argv[optind]);
  } else {
    // The checks run in turn and each later one only while there is no complaint, so one line is
    // reported even when several rules are broken.
    parsed.error = CheckTournamentOptions(parsed.options);
    if (parsed.error.empty()) parsed.error = CheckReplayOptions(parsed.options, charsetGiven);
    if (parsed.error.empty()) parsed.error = CheckOpponentOptions(parsed.options);
  }
  return parsed;
}

// The limits in this text are typed by hand and must be changed together with the Check functions:
// the seed's largest value, 0.01 to 1000 for the speed, 2 to 9 countries. The raw string starts
// right behind its opening bracket, so no empty line comes first, and its text must not contain a
// closing bracket directly followed by a double quote, which would end it.
std::string UsageText() {
  return R"(imperial-helm - a turn-based strategy game for two to nine countries

Usage: imperial-helm [OPTION]...
       imperial-helm --tournament=GAMES [--countries=N] [--strategies=LIST]
                     [--jobs=J] [--seed=S] [--csv=FILE] [--opponents=LEVELS]
       imperial-helm --serve [--port=N] [--bind=ADDR] [--data=DIR] [--site=DIR]
                     [--database=URI] [--lease-ms=N] [--idle=SECONDS]
                     [--tls-cert=FILE --tls-key=FILE] [--route=NAME]
       imperial-helm --join=URL [--links=FILE] [--turn-limit=TIME] [--ca=FILE]

Options:
  --seed=N        start the random generator from N (a whole number from 0 to
                  4294967295) instead of the time of day, for a game that can
                  be replayed
  --printer=DEST  where the printed year report goes: a parallel-port device
                  such as /dev/lp0, 'lp' or 'lp:QUEUE' for the print spooler,
                  or any other path for a text file the report is added to
  --save=FILE     the saved-game file, in place of IHGAME.DAT in the current
                  directory
  --charset=SET   how box and block characters are drawn: auto (the default:
                  UTF-8 unless the locale names another character set, then
                  the terminal's line-drawing characters or ASCII), utf8, or
                  ascii (close ASCII stand-ins)
  --record=FILE   record the game into FILE, which must not exist yet: the
                  seed, every key and a check at every year's close
  --replay=FILE   play the recorded game in FILE back, stopping where the game
                  goes another way; where the recording ends, you play on
  --speed=X       with --replay: X times the recorded pace (0: as fast as
                  possible, else 0.01 to 1000; 1, the default: as it was
                  played)
  --history=FILE  add the figures of every country to the CSV FILE at the
                  start, at the close of every year and when a game is won
                  or lost
  --end-chart     when a game is won or lost, wait for a key at its closing
                  message and then show the land chart (Enter ends)
  --screen-reader for a screen reader or braille display: the screen is sent
                  as plain lines of what changed, the prompt last with the
                  cursor at its field; no colours, boxes or cursor moves, so
                  a dumb terminal will do (also IH_SCREEN_READER=1)
  --tournament=GAMES  play GAMES all-computer games without a screen and
                  print which starting strategies, places and country counts
                  win (with 95 % intervals), the game lengths and how many
                  countries were destroyed or surrendered; the same seed gives
                  the same table
    --countries=N     countries in every game (2 to 9; else drawn per game)
    --strategies=LIST starting strategies, 1 defensive, 2 regular,
                      3 aggressive: one for all, or one per country (3,1,2)
                      (else drawn per country)
    --jobs=J          worker threads (default: one per core)
    --csv=FILE        also write one row per game to FILE, a new file, as
                      the games finish; Ctrl+C stops the tournament and
                      prints the table of the games finished so far
  --serve         run the online game server (127.0.0.1:8080 unless --bind
                  and --port say otherwise; warns without TLS on any other
                  address); its database goes in --data DIR (default
                  imperial-helm-data), --site DIR serves page files;
                  --database postgresql://... keeps the games in PostgreSQL,
                  shared by several servers (a game is played by the one
                  holding its lease of --lease-ms, default 10000); a game
                  nobody is connected to leaves memory after --idle seconds
                  (default 600); --tls-cert/--tls-key (PEM files) serve HTTPS
                  and WSS; --route NAME names it behind a proxy routing by
                  game; /healthz, /readyz and /metrics are for its
                  operators; SIGTERM drains it (players are told, every key
                  is kept)
  --join=URL      play an online game in the terminal: the server's address
                  starts a new game (you are its host; --links FILE gets the
                  seat links; F2 shows them; --turn-limit 30m or 2h answers
                  a prompt left that long as Enter would), a seat link
                  takes that seat; an https:// server's certificate is
                  checked (--ca FILE: trust the certificates in FILE, for a
                  self-signed one)
  --opponents=LEVELS  how the computer countries play: classic (the game's
                  own rules, the default), tuned (the same rules with tuned
                  constants) or planner (tries plans out over many futures);
                  one level for all, or one per computer country in set-up
                  order (tuned,classic,planner); in a tournament, one per
                  country, moved one seat on in every game
  --think=MS      the planner's budget per turn in milliseconds of one core
                  (default 1000; a fixed amount of play-outs, so a seed still
                  gives one game)
  -h, --help      show this text and exit
  -V, --version   show the version and exit
A value can also follow its option as the next argument: --seed 7. A long
option can be shortened to any beginning that names only it (--se 7), and
-- ends the options.

Keys:
  Enter       accept an entry, or the default shown when the field is empty
  Backspace   remove the last character typed (at a Yes/No question: take
              the answer back)
  Ctrl+X      empty the field
  Y, N        answer a Yes/No question (then Enter)
  .           in an amount field, three zeros: 12. is 12,000
  P           at "Press <Enter> to Continue.": the printer message
  A           stop a printed report
  Ctrl+L      redraw the screen
  H           at the end-of-year menu: the history chart (also shown after
              the winner with --end-chart); L, P, G, T, A, S and C choose
              the figure, Enter goes back
  Space       during a replay: pause and go on; + and - change the speed,
              Esc or q stop the replay
  Ctrl+C      refused with a message; it never ends the game
  Ctrl+Z      suspend the game and give the terminal back to the shell;
              fg brings the screen back
  F1, Ctrl+R  with --screen-reader: say the prompt again
  F2, Ctrl+W  with --screen-reader: read the whole screen
To leave, choose E at the end-of-year menu and confirm. A game that is won
or lost ends at its closing message and prints the final standings.

Files:
  IHGAME.DAT  the saved game in the current directory (or the --save FILE),
              written by S at the end-of-year menu and read when you recall
              a saved game
  DEST        the --printer file, if one was chosen: each report is added
              to its end
  FILE        the --record recording, the --history CSV file (rows are only
              added to one of this game's history files) and the
              --tournament --csv file; a FIFO, a folder or a missing folder
              is refused, and so are two options naming the same file

Environment:
  TERM        the type of terminal (xterm, linux, vt100, ...), which must
              be able to move the cursor
  LINES, COLUMNS  the terminal's size when it reports none itself (a
              serial terminal); the game needs at least 80 x 25
  NO_COLOR    when set and not empty, the screen is drawn without colour
  IH_SCREEN_READER  when 1, as --screen-reader

Exit status:
  0       the game was ended from its menu, or a game was won
  1       no usable terminal, the input ended, or this text or the
          version could not be written out
  1       also: a --tournament --csv file that could not be written in full
  2       a bad option or option value, a --record or --csv file that
          exists, a file that cannot be used, or a --replay file that is
          damaged or not a recording of this version
  3       a replay that went another way than its recording
  130     a tournament stopped with Ctrl+C
  128+N   ended by signal N
)";
}

}  // namespace app
