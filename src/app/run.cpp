#include "app/run.hpp"

#include <charconv>

#include "app/check_points.hpp"
#include "app/session.hpp"
#include "flow/cycle.hpp"
#include "history/keeper.hpp"
#include "model/state.hpp"

namespace app {

namespace {

constexpr const char* kSaveOption = "save";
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
std::optional<int> PlayGame(platform::Platform& platform, uint32_t seed,
                            const std::string& savedGameFile, const OpponentChoice& opponents,
                            CheckLines& checks, history::HistoryKeeper& history) {
  game::Game game(platform);
  game.random.Seed(seed);
  game.opponents.requested = opponents.levels;
  game.opponents.thinkMs = opponents.thinkMs;
  game.opponents.seed = seed;
  game.savedGameFile = savedGameFile;
  game.con.interruptHandler = game::RebootTrapMessage;
  game.observers = {&checks, &history};
  try {
    int status = 0;
    try {
      game::RunStartup(game);
      checks.Begin(game);
      history.Begin(game);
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

}  // namespace

int RunGame(platform::Platform& backend, const Options& options, Session& session) {
  platform::Platform* top = &backend;
  std::optional<platform::ReplayPlatform> replay;
  if (session.replay) {
    replay.emplace(backend, std::move(*session.replay), options.speed.value_or(1), session.clock);
    top = &*replay;
  }
  // A recording holds the first seed; a restart takes the time of day again
  // unless the seed was given.
  const bool seedGiven = replay ? replay->header().seedGiven : options.seed.has_value();
  const uint32_t firstSeed = replay         ? replay->header().seed
                             : options.seed ? *options.seed
                                            : backend.SecondsSinceMidnight();
  // The saved-game file is an option that changes play: a recording holds it
  // and its replay uses it unless told another with --save.
  std::string savedGameFile = options.save.value_or("");
  if (replay && !options.save)
    for (const auto& [name, value] : replay->header().options)
      if (name == kSaveOption) savedGameFile = value;
  const OpponentChoice opponents = ChooseOpponents(options, replay ? &replay->header() : nullptr);
  std::optional<platform::RecordingPlatform> recorder;
  if (session.record) {
    platform::RecordingHeader header;
    if (replay) {
      header = replay->header();
    } else {
      header.program = IH_VERSION;
      header.seed = firstSeed;
      header.seedGiven = seedGiven;
    }
    header.options.clear();
    if (!savedGameFile.empty()) header.options.emplace_back(kSaveOption, savedGameFile);
    if (!opponents.Classic()) {
      header.options.emplace_back(kOpponentsOption, game::LevelsText(opponents.levels));
      header.options.emplace_back(kThinkOption, std::to_string(opponents.thinkMs));
    }
    header.window = backend.Window();
    // A game replayed and recorded again keeps the recorded pace.
    platform::Clock clock = session.clock;
    if (replay) clock = [&replay] { return replay->Timeline(); };
    recorder.emplace(*top, header, LinesInto(session.record.get()), clock);
    top = &*recorder;
  }
  CheckLines checks(recorder ? &*recorder : nullptr, replay ? &*replay : nullptr);
  bool historyFailed = false;
  std::function<void(std::string_view)> csv;
  if (session.history)
    csv = [lines = LinesInto(session.history.get()), &historyFailed](std::string_view text) {
      if (!lines(text)) historyFailed = true;
    };
  history::HistoryKeeper history(csv, session.historyHasRows);

  int status = 0;
  try {
    for (bool first = true;; first = false) {
      const uint32_t seed = first || seedGiven ? firstSeed : top->SecondsSinceMidnight();
      if (const std::optional<int> ended =
              PlayGame(*top, seed, savedGameFile, opponents, checks, history)) {
        status = *ended;
        break;
      }
    }
  } catch (const platform::ReplayEnded& stop) {
    const std::string replayed = "the replay of '" + session.replayPath + "' ";
    session.message = stop.diverged ? replayed + "differs from the recording " + stop.reason
                                    : replayed + "was stopped " + stop.reason;
    status = stop.diverged ? kReplayDiffers : 0;
  }
  if (recorder && recorder->failed())
    session.message = "the recording '" + session.recordPath + "' could not be written in full";
  if (historyFailed)
    session.message = "the history '" + session.historyPath + "' could not be written in full";
  return status;
}

}  // namespace app
