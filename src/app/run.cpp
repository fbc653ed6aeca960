#include "app/run.hpp"

#include <charconv>

#include "app/check_points.hpp"
#include "app/notice_platform.hpp"
#include "app/session.hpp"
#include "flow/cycle.hpp"
#include "history/keeper.hpp"
#include "model/state.hpp"

namespace app {

namespace {

constexpr const char* kSaveOption = "save";
// The land chart after the end takes keys, so a recording says whether its
// game showed it.
constexpr const char* kEndChartOption = "end-chart";
constexpr const char* kOpponentsOption = "opponents";
constexpr const char* kThinkOption = "think";

// How the computer countries play: from the options, or from the recording
// being replayed, which holds them when they are not classic.
struct OpponentChoice {
  std::vector<game::OpponentLevel> levels;
  int thinkMs = game::Opponents{}.thinkMs;
  bool Classic() const { return LevelsLabel(levels).empty(); }
};

OpponentChoice ChooseOpponents(const Options& options, const platform::RecordingHeader* replayed) {
  OpponentChoice choice;
  if (replayed == nullptr) {
    choice.levels = options.opponents;
    choice.thinkMs = options.thinkMs.value_or(choice.thinkMs);
    return choice;
  }
  for (const auto& [name, value] : replayed->options) {
    // The reader of the recording checked nothing of these: a bad one is classic.
    if (name == kOpponentsOption && !game::ParseLevels(value, choice.levels).empty())
      choice.levels.clear();
    if (name == kThinkOption) {
      int ms = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
      if (ec == std::errc() && end == value.data() + value.size() && ms >= 0 &&
          ms <= game::kMaxThinkMs)
        choice.thinkMs = ms;
    }
  }
  return choice;
}

std::string WhereIn(const game::Game& game) {
  return game.state.Year == 0 ? "at the start of the game"
                              : "in year " + std::to_string(game.state.Year);
}

// One game from the title screen to its end; nothing when the program restarts.
std::optional<int> PlayGame(platform::Platform& platform, history::GameSeed seed,
                            const std::string& savedGameFile, const OpponentChoice& opponents,
                            CheckLines& checks, history::HistoryKeeper& history,
                            const std::vector<game::YearObserver*>& more) {
  game::Game game(platform);
  // However the game ends, its last frame is shown while the game still holds it.
  struct FlushAtTheEnd {
    platform::Platform& platform;
    ~FlushAtTheEnd() { platform.Flush(); }
  } flush{platform};
  game.random.Seed(seed.seed);
  game.opponents.requested = opponents.levels;
  game.opponents.thinkMs = opponents.thinkMs;
  game.opponents.seed = seed.seed;
  game.savedGameFile = savedGameFile;
  game.con.interruptHandler = game::RebootTrapMessage;
  game.observers = {&checks, &history};
  game.observers.insert(game.observers.end(), more.begin(), more.end());
  try {
    int status = 0;
    try {
      game::RunStartup(game);
      checks.Begin(game);
      history.Begin(game, seed);
      for (game::YearObserver* observer : game.observers) observer->GameBegun(game);
      game::RunYearCycle(game);
    } catch (const game::ProgramEnd& end) {
      console::Present(game.con);
      status = end.status;
    } catch (const game::ProgramRestart&) {
      return std::nullopt;
    }
    checks.End(game);
    return status;
  } catch (platform::ReplayEnded& stop) {
    stop.reason = WhereIn(game) + (stop.diverged ? ": " + stop.reason : "");
    throw;
  }
}

// The platform the notices of unwritable files are shown on, at the top of
// the stack once it is built.
struct Notices {
  void Attach(platform::Platform& below) {
    platform.emplace(below);
    if (!pending.empty()) platform->Post(pending);
  }
  void Post(std::string text) {
    if (platform) {
      platform->Post(std::move(text));
    } else {
      pending = std::move(text);  // the recording's header, written before the game starts
    }
  }
  std::optional<NoticePlatform> platform;
  std::string pending;
};

// The sink, telling the player on screen of the first line it could not write.
platform::LineSink Told(platform::LineSink sink, Notices& notices, const std::string& path,
                        const char* what) {
  return [sink = std::move(sink), &notices, path, what, told = false](std::string_view line,
                                                                      bool durable) mutable {
    if (sink(line, durable)) return true;
    if (!told)
      notices.Post(std::string(what) + " stops here: '" + path + "' could not be written.");
    told = true;
    return false;
  };
}

void AddMessage(Session& session, const std::string& line) {
  session.message += (session.message.empty() ? "" : "\n") + line;
}

}  // namespace

int RunGame(platform::Platform& backend, const Options& options, Session& session) {
  platform::Platform* top = &backend;
  std::optional<platform::ReplayPlatform> replay;
  if (session.replay) {
    replay.emplace(backend, std::move(*session.replay), options.speed.value_or(1), session.clock);
    if (session.replaySilently) replay->Silence();
    top = &*replay;
  }
  // A recording holds the first seed; a restart takes the time of day again
  // unless the seed was given.
  const bool seedGiven = replay ? replay->header().seedGiven : options.seed.has_value();
  const uint32_t firstSeed = replay         ? replay->header().seed
                             : options.seed ? *options.seed
                                            : backend.SecondsSinceMidnight();
  // The saved-game file changes play (a recalled game comes from it), so a
  // recording notes it; but a replay never writes where a file it was handed
  // says: it saves where the player's own --save says, and tells of the
  // recorded one, for the player to give it if that is the file meant.
  const std::string savedGameFile = options.save.value_or("");
  if (replay)
    for (const auto& [name, value] : replay->header().options)
      if (name == kSaveOption && value != savedGameFile)
        AddMessage(session, "the recording was made with --save '" + value +
                                "', which a replay never takes from a recording; give --save "
                                "for that file");
  bool endChart = options.endChart;
  if (replay) {
    // Games recorded in the first format always showed the chart at the end.
    if (replay->header().format < platform::kRecordingFormat) endChart = true;
    for (const auto& [name, value] : replay->header().options)
      if (name == kEndChartOption) endChart = true;
  }
  const OpponentChoice opponents = ChooseOpponents(options, replay ? &replay->header() : nullptr);
  Notices notices;
  std::optional<platform::RecordingPlatform> recorder;
  if (session.record || session.recordLines) {
    platform::RecordingHeader header;
    if (replay) {
      header = replay->header();
    } else {
      header.program = IH_VERSION;
      header.seed = firstSeed;
      header.seedGiven = seedGiven;
    }
    // A recording made now is of this build's format, a replayed one's too.
    header.format = platform::kRecordingFormat;
    header.options.clear();
    if (!savedGameFile.empty()) header.options.emplace_back(kSaveOption, savedGameFile);
    if (endChart) header.options.emplace_back(kEndChartOption, "on");
    if (!opponents.Classic()) {
      header.options.emplace_back(kOpponentsOption, game::LevelsText(opponents.levels));
      header.options.emplace_back(kThinkOption, std::to_string(opponents.thinkMs));
    }
    header.window = backend.Window();
    // A game replayed and recorded again keeps the recorded pace.
    platform::Clock clock = session.clock;
    if (replay) clock = [&replay] { return replay->Timeline(); };
    recorder.emplace(*top, header,
                     session.recordLines ? session.recordLines
                                         : Told(LinesInto(*session.record), notices,
                                                session.recordPath, "The recording"),
                     clock);
    top = &*recorder;
  }
  CheckLines checks(recorder ? &*recorder : nullptr, replay ? &*replay : nullptr);
  std::function<void(std::string_view)> csv;
  if (session.history)
    csv = [lines = Told(LinesInto(*session.history), notices, session.historyPath, "The history")](
              std::string_view text) { lines(text, false); };
  history::HistoryKeeper history(csv, session.historyHasRows);
  history.ShowChartAtTheEnd(endChart);

  notices.Attach(*top);
  top = &*notices.platform;

  int status = 0;
  try {
    for (bool first = true;; first = false) {
      const uint32_t seed = first || seedGiven ? firstSeed : top->SecondsSinceMidnight();
      if (const std::optional<int> ended =
              PlayGame(*top, {seed, !seedGiven}, savedGameFile, opponents, checks, history,
                       session.observers)) {
        status = *ended;
        break;
      }
    }
  } catch (const platform::ReplayEnded& stop) {
    const std::string replayed = "the replay of '" + session.replayPath + "' ";
    AddMessage(session, stop.diverged ? replayed + "differs from the recording " + stop.reason
                                      : replayed + "was stopped " + stop.reason);
    status = stop.diverged ? kReplayDiffers : 0;
  }
  if (history.gameOver()) session.endedGame = history.history();
  if (session.record && session.record->failed())
    AddMessage(session, "the recording '" + session.recordPath +
                            "' could not be written in full: it ends where the writing failed, "
                            "and replays to there");
  if (session.history && session.history->failed())
    AddMessage(session, "the history '" + session.historyPath +
                            "' could not be written in full: its last rows are missing");
  return status;
}

}  // namespace app
