// The files a run of the program uses besides the saved game and the
// printer: a recording to write, a recording to play back, the history as
// CSV. They are opened, and the saved game's and printer's places checked,
// before the terminal is taken over, so that a file that cannot be used is
// refused with a plain one-line message.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/line_file.hpp"
#include "app/options.hpp"
#include "history/history.hpp"
#include "model/year_observer.hpp"
#include "recording/recorder.hpp"
#include "recording/recording_file.hpp"

namespace app {

// The exit status of a replay that went another way than its recording.
inline constexpr int kReplayDiffers = 3;

struct Session {
  Session();
  std::string recordPath;
  std::unique_ptr<LineFile> record;
  // Where the recording's lines go instead of a file (an online game's store).
  platform::LineSink recordLines;
  std::string replayPath;
  std::optional<platform::Recording> replay;
  bool replaySilently = false;  // rebuilding a game out of sight: no status row
  std::string historyPath;
  std::unique_ptr<LineFile> history;
  bool historyHasRows = false;  // the CSV file held rows already, and so its header row
  // The time keys are stamped and paced with: real time, or a test's clock.
  platform::Clock clock;
  // Told of the game beside the checks and the history (an online game's seats).
  std::vector<game::YearObserver*> observers;
  // Said on standard error once the terminal is given back: why a replay
  // stopped, a file that could not be written in full, an option of the
  // recording the replay did not take. One line each.
  std::string message;
  // The figures of a game that was won or lost, for its final standings
  // (which the terminal prints once it is given back).
  std::optional<history::History> endedGame;
};

// Opens what the options name; an error text when a file cannot be used.
std::string OpenSession(const Options& options, Session& session);

// Writes each line to the file (check lines durably); false when that failed.
platform::LineSink LinesInto(LineFile& file);

}  // namespace app
