#include "app/options.hpp"

#include <getopt.h>

#include <charconv>
#include <string_view>

#include "platform/printer.hpp"

namespace app {

namespace {

enum OptionCode : int { kSeed = 256, kPrinter, kSave, kCharset };

constexpr option kLongOptions[] = {
    {"seed", required_argument, nullptr, kSeed},
    {"printer", required_argument, nullptr, kPrinter},
    {"save", required_argument, nullptr, kSave},
    {"charset", required_argument, nullptr, kCharset},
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
    const auto byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  if (text.size() > kShown) shown += "...";
  return "'" + shown + "'";
}

// The long option an argument such as "--se=1" stands for: the one named in
// full, else the only one it begins; nullptr when there is none or several.
const option* LongOptionNamed(std::string_view argument, int& matches) {
  std::string_view name = argument.substr(2);
  name = name.substr(0, name.find('='));
  const option* found = nullptr;
  matches = 0;
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    const std::string_view candidate = o->name;
    if (candidate == name) {
      matches = 1;
      return o;
    }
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
  const std::string name = std::string("--") + o->name;
  if (missingValue) return "option " + name + " needs a value";
  return "option " + name + " takes no value";
}

std::string CheckSeed(const std::string& text, Options& options) {
  uint32_t seed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    return "bad value for --seed: " + Quoted(text) + " (a whole number from 0 to 4294967295)";
  options.seed = seed;
  return {};
}

std::string CheckPrinter(const std::string& text, Options& options) {
  if (text.empty()) return "bad value for --printer: it must not be empty";
  if (text.rfind("lp:", 0) == 0 && !platform::IsQueueName(text.substr(3)))
    return "bad print queue name " + Quoted(text.substr(3)) + " for --printer (" +
           platform::kQueueNameRule + ")";
  options.printer = text;
  return {};
}

std::string CheckSave(const std::string& text, Options& options) {
  if (text.empty()) return "bad value for --save: it must not be empty";
  options.save = text;
  return {};
}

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

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  std::vector<std::string> storage{"imperial-helm"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  // getopt_long keeps its place in globals: 0 starts it afresh, and its own
  // messages are replaced by the one line below.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), ":hV", kLongOptions, nullptr);
    if (code == -1) break;
    std::string value = optarg != nullptr ? optarg : "";
    switch (code) {
      case 'h':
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
        parsed.error = CheckSave(value, parsed.options);
        break;
      case kCharset:
        parsed.error = CheckCharset(value, parsed.options);
        break;
      default:
        parsed.error = Refusal(argv[optind - 1], optopt, code == ':');
        break;
    }
    if (!parsed.error.empty()) return parsed;
  }
  if (optind < argc) parsed.error = "unexpected argument " + Quoted(argv[optind]);
  return parsed;
}

std::string UsageText() {
  return R"(imperial-helm - a turn-based strategy game for two to nine countries

Usage: imperial-helm [OPTION]...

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
  -h, --help      show this text and exit
  -V, --version   show the version and exit
A value can also follow its option as the next argument: --seed 7.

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
  Ctrl+C      refused with a message; it never ends the game
To leave, choose E at the end-of-year menu and confirm.

Files:
  IHGAME.DAT  the saved game in the current directory (or the --save FILE),
              written by S at the end-of-year menu and read when you recall
              a saved game
  DEST        the --printer file, if one was chosen: each report is added
              to its end

Environment:
  NO_COLOR    when set and not empty, the screen is drawn without colour

Exit status:
  0       the game was ended from its menu, or a game was won
  1       no usable terminal, or the input ended
  2       a bad option or option value
  128+N   ended by signal N
)";
}

}  // namespace app
