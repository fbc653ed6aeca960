// Recorded games through the program's own loop: a replay shows every frame
// of the recorded game and ends with the same saved game and printed
// report; it stops, naming the year, where the game goes another way; a
// recording that ends early hands the game to the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "app/session.hpp"
#include "persistence/persistence.hpp"
#include "recording/recording_file.hpp"
#include "support/scripted_games.hpp"
#include "support/temporary_directory.hpp"

namespace {

using persistence_testing::ReadFile;
using persistence_testing::TemporaryDirectory;
using persistence_testing::WriteFile;
using platform::Frame;
using platform::Key;
using platform::Millis;
using platform::Record;
using platform::RecordKind;
using testing_support::ScriptedGame;

constexpr const char* kRecording = "game.rec";

std::string Screen(const Frame& frame) {
  std::string text;
  for (int row = 1; row <= platform::kRows; ++row) text += platform::FrameRow(frame, row) + "\n";
  return text;
}

// Where two runs' frames part, with both screens; empty when they agree.
std::string FirstDifference(const std::vector<Frame>& expected, const std::vector<Frame>& actual) {
  for (size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
    const Frame& a = expected[i];
    const Frame& b = actual[i];
    if (a.cells != b.cells || a.cursorRow != b.cursorRow || a.cursorColumn != b.cursorColumn)
      return "frame " + std::to_string(i) + " differs; recorded:\n" + Screen(a) + "replayed:\n" +
             Screen(b);
  }
  if (expected.size() != actual.size())
    return std::to_string(expected.size()) + " frames recorded, " + std::to_string(actual.size()) +
           " replayed";
  return {};
}

app::Session OpenedSession(const app::Options& options) {
  app::Session session;
  const std::string error = app::OpenSession(options, session);
  EXPECT_EQ(error, "");
  return session;
}

// Two humans and two computers over five years: the history chart in year
// 2 after a Ctrl+C, the printed report in year 3, a save in year 4, the end
// in year 5.
struct RecordedGame {
  RecordedGame() {
    played.atMenu = {{2, "\x03hp\r"}, {3, "p"}, {4, "s\r\r"}, {5, "ey\r"}};
    played.platform.onPresent = [this](const Frame& frame) { frames.push_back(frame); };
    app::Options options;
    options.record = kRecording;
    app::Session session = OpenedSession(options);
    session.clock = [this] { return played.platform.now; };
    const testing_support::ProgramRun run = played.PlayProgram(options, session);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.inputClosed);
    EXPECT_EQ(session.message, "");
    printed = played.platform.printerCapture.lines;
    saved = ReadFile(persistence::kSavedGameFile);
    std::filesystem::remove(persistence::kSavedGameFile);
    text = ReadFile(kRecording);
  }
  ScriptedGame played{{.humans = 2, .computers = 2, .seed = 7}};
  std::vector<Frame> frames;
  std::vector<std::string> printed;
  std::string saved;
  std::string text;
};

struct Replayed {
  int status = -1;
  bool inputClosed = false;
  std::string message;
  std::vector<Frame> frames;
  std::vector<std::string> printed;
  Millis took{0};
};

// Replays the recording in the current directory into a scripted platform
// that types nothing (or what `live` sets up).
Replayed Replay(double speed, const std::function<void(platform::ScriptedPlatform&)>& live = {},
                const char* record = nullptr) {
  Replayed result;
  platform::ScriptedPlatform viewer;
  viewer.onPresent = [&result](const Frame& frame) { result.frames.push_back(frame); };
  if (live) live(viewer);
  app::Options options;
  options.replay = kRecording;
  options.speed = speed;
  if (record != nullptr) options.record = record;
  app::Session session = OpenedSession(options);
  session.clock = [&viewer] { return viewer.now; };
  try {
    result.status = app::RunGame(viewer, options, session);
  } catch (const platform::InputClosed&) {
    result.inputClosed = true;
  }
  result.message = session.message;
  result.printed = viewer.printerCapture.lines;
  result.took = viewer.now;
  return result;
}

platform::Recording Parsed(const std::string& text) {
  platform::RecordingRead read = platform::ReadRecording(text);
  EXPECT_TRUE(read.recording) << read.error;
  return read.recording ? *read.recording : platform::Recording{};
}

std::string Written(const platform::Recording& recording) {
  platform::RecordingLines lines;
  std::string text = lines.Header(recording.header);
  for (const Record& r : recording.records) text += lines.Line(r);
  return text;
}

// The recording with one change made, hashed again as the writer would.
std::string Changed(const std::string& text,
                    const std::function<void(platform::Recording&)>& change) {
  platform::Recording recording = Parsed(text);
  change(recording);
  return Written(recording);
}

size_t IndexOfCheck(const platform::Recording& r, RecordKind kind, int year) {
  for (size_t i = 0; i < r.records.size(); ++i)
    if (r.records[i].kind == kind && r.records[i].point.year == year) return i;
  ADD_FAILURE() << "no check of year " << year;
  return 0;
}

class RecordedGames : public ::testing::Test {
 protected:
  TemporaryDirectory directory;
  RecordedGame recorded;
};

TEST_F(RecordedGames, TheRecordingHoldsEveryKindOfRecord) {
  const platform::Recording r = Parsed(recorded.text);
  EXPECT_EQ(r.header.seed, 7u);
  EXPECT_TRUE(r.header.seedGiven);
  EXPECT_TRUE(r.ended);
  auto count = [&](RecordKind kind) {
    return std::count_if(r.records.begin(), r.records.end(),
                         [kind](const Record& x) { return x.kind == kind; });
  };
  EXPECT_EQ(count(RecordKind::kBegin), 1);
  EXPECT_EQ(count(RecordKind::kYear), 5);
  EXPECT_EQ(count(RecordKind::kEnd), 1);
  EXPECT_EQ(count(RecordKind::kInterrupt), 1);
  EXPECT_EQ(count(RecordKind::kPrinter), 1);
  EXPECT_GT(count(RecordKind::kKey), 100);
  EXPECT_FALSE(recorded.printed.empty());
  EXPECT_FALSE(recorded.saved.empty());
}

// The printer is asked nothing during a replay: the recorded answer counts,
// and the report goes to the replay's own printer.
TEST_F(RecordedGames, AReplayShowsEveryFrameAndEndsWithTheSameSaveAndReport) {
  for (double speed : {0.0, 1.0}) {
    const Replayed replay = Replay(
        speed, [](platform::ScriptedPlatform& viewer) { viewer.printerCapture.ready = false; });
    EXPECT_EQ(replay.status, 0) << speed;
    EXPECT_EQ(replay.message, "") << speed;
    EXPECT_EQ(FirstDifference(recorded.frames, replay.frames), "") << "speed " << speed;
    EXPECT_EQ(ReadFile(persistence::kSavedGameFile), recorded.saved) << speed;
    EXPECT_EQ(replay.printed, recorded.printed) << speed;
    std::filesystem::remove(persistence::kSavedGameFile);
  }
}

TEST_F(RecordedGames, AtTheRecordedPaceTheReplayTakesAsLongAsTheGame) {
  const Replayed once = Replay(1);
  EXPECT_EQ(once.took, recorded.played.platform.now);
  EXPECT_GT(once.took, Millis(10000));
  // Twice as fast, but for the odd millisecond of a halved short delay.
  const Replayed twice = Replay(2);
  EXPECT_NEAR(static_cast<double>(twice.took.count()), static_cast<double>(once.took.count()) / 2,
              static_cast<double>(once.took.count()) / 100);
}

TEST_F(RecordedGames, TheViewerPausesChangesTheSpeedAndStops) {
  // Paused for ten seconds a second into the replay.
  const Replayed paused = Replay(1, [](platform::ScriptedPlatform& viewer) {
    viewer.PressAt(Millis(1000), Key{' '});
    viewer.PressAt(Millis(11000), Key{' '});
  });
  EXPECT_EQ(paused.status, 0);
  // The pause begins where the replay next looks at the keys, at a second or a little later.
  EXPECT_GT(paused.took, recorded.played.platform.now + Millis(8000));
  EXPECT_LE(paused.took, recorded.played.platform.now + Millis(10000));
  auto showed = [](const Replayed& replayed, const std::string& row) {
    return std::any_of(replayed.frames.begin(), replayed.frames.end(), [&row](const Frame& f) {
      return platform::FrameRow(f, 25).rfind(row, 0) == 0;
    });
  };
  EXPECT_TRUE(showed(paused, "Replay paused (x1): <Space> goes on"));

  // A change of speed while paused leaves the replay paused, and says so.
  const Replayed pausedFaster = Replay(1, [](platform::ScriptedPlatform& viewer) {
    viewer.PressAt(Millis(1000), Key{' '});
    viewer.PressAt(Millis(2000), Key{'+'});
    viewer.PressAt(Millis(11000), Key{' '});
  });
  EXPECT_TRUE(showed(pausedFaster, "Replay paused (x2): <Space> goes on"));
  EXPECT_GT(pausedFaster.took, recorded.played.platform.now / 2 + Millis(8000));

  const Replayed faster = Replay(1, [](platform::ScriptedPlatform& viewer) {
    viewer.PressAt(Millis(0), Key{'+'});
    viewer.PressAt(Millis(0), Key{'+'});
  });
  EXPECT_EQ(faster.status, 0);
  EXPECT_LT(faster.took.count(), recorded.played.platform.now.count() / 3);

  const Replayed stopped =
      Replay(1, [](platform::ScriptedPlatform& viewer) { viewer.PressAt(Millis(3000), Key{'q'}); });
  EXPECT_EQ(stopped.status, 0);
  EXPECT_EQ(stopped.message.rfind("the replay of 'game.rec' was stopped ", 0), 0u)
      << stopped.message;
  // As fast as possible the viewer's keys are looked for once in many waits,
  // and still stop the replay within the game's first year.
  const Replayed fastStopped = Replay(0, [](platform::ScriptedPlatform& v) { v.Type("\x1b"); });
  EXPECT_EQ(fastStopped.message, "the replay of 'game.rec' was stopped in year 1");
}

// A changed game shows up at the first year that closes differently, and the
// message names it.
TEST_F(RecordedGames, AReplayStopsWhereTheGameGoesAnotherWay) {
  struct Case {
    const char* what;
    std::function<void(platform::Recording&)> change;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"another seed", [](platform::Recording& r) { r.header.seed = 8; },
       "differs from the recording at the start of the game: the new game is not the recorded "
       "one"},
      {"more draws in year 2",
       [](platform::Recording& r) {
         ++r.records[IndexOfCheck(r, RecordKind::kYear, 2)].point.draws;
       },
       "differs from the recording in year 2: the replayed game has made "},
      {"another state in year 3",
       [](platform::Recording& r) {
         r.records[IndexOfCheck(r, RecordKind::kYear, 3)].point.checksum ^= 1;
       },
       "differs from the recording in year 3: the country table or the game state is not the "
       "recorded one"},
      {"Enter instead of S at the menu of year 4",
       [](platform::Recording& r) {
         for (size_t i = IndexOfCheck(r, RecordKind::kYear, 4); i < r.records.size(); ++i)
           if (r.records[i].kind == RecordKind::kKey) {
             r.records[i].key = Key{13};
             return;
           }
       },
       "differs from the recording in year 5: "},
      {"the recording goes on after the game's end",
       [](platform::Recording& r) { r.records.back() = r.records[r.records.size() - 2]; },
       "differs from the recording in year 5: the replayed game ends where the recorded game took "
       "a key"},
      {"the recorded game ends before the replayed one",
       [](platform::Recording& r) { r.records.erase(r.records.end() - 3); },
       "differs from the recording in year 5: the replayed game waits for a key where the recorded "
       "game ended in year 5"},
  };
  for (const Case& c : cases) {
    WriteFile(kRecording, Changed(recorded.text, c.change));
    const Replayed replay = Replay(0);
    EXPECT_EQ(replay.status, app::kReplayDiffers) << c.what;
    EXPECT_EQ(replay.message.rfind(std::string("the replay of 'game.rec' ") + c.message, 0), 0u)
        << c.what << ": " << replay.message;
  }
}

// A recording cut anywhere replays as far as it goes and hands the game to
// the player (who types nothing here); it never runs into another game.
TEST_F(RecordedGames, ACutRecordingHandsOverAndNeverDiverges) {
  const std::string whole = recorded.text;
  for (size_t cut = 0; cut < whole.size(); cut += whole.size() / 200 + 1) {
    WriteFile(kRecording, whole.substr(0, cut));
    app::Options options;
    options.replay = kRecording;
    app::Session session;
    if (!app::OpenSession(options, session).empty()) continue;  // the header is cut
    const Replayed replay = Replay(0);
    EXPECT_TRUE(replay.inputClosed || replay.status == 0) << cut;
    EXPECT_EQ(replay.message, "") << cut;
  }
}

// A game that stopped in year 3 (the recording ends there) is replayed as
// fast as possible and played on by the player, and the whole game is
// recorded again from its start.
TEST_F(RecordedGames, AReplayThatRunsOutHandsTheGameToThePlayer) {
  const platform::Recording full = Parsed(recorded.text);
  const size_t cut = IndexOfCheck(full, RecordKind::kYear, 2) + 5;
  platform::Recording crashed = full;
  crashed.records.resize(cut);
  crashed.ended = false;
  WriteFile(kRecording, Written(crashed));

  testing_support::AutoPlayer player;
  const Replayed replay = Replay(
      0,
      [&player](platform::ScriptedPlatform& viewer) {
        viewer.autoResponder = [&player](const Frame& f) -> std::optional<Key> {
          if (player.keys >= 3000) return std::nullopt;
          return player(f);
        };
      },
      "again.rec");
  EXPECT_TRUE(replay.inputClosed || replay.status == 0);
  EXPECT_EQ(replay.message, "");
  const bool toldThePlayer =
      std::any_of(replay.frames.begin(), replay.frames.end(), [](const Frame& f) {
        return platform::FrameRow(f, 25).rfind("End of the recording: you play on from here.", 0) ==
               0;
      });
  EXPECT_TRUE(toldThePlayer);

  const platform::Recording again = Parsed(ReadFile("again.rec"));
  ASSERT_GT(again.records.size(), crashed.records.size());
  EXPECT_TRUE(std::equal(crashed.records.begin(), crashed.records.end(), again.records.begin()));
  EXPECT_GT(IndexOfCheck(again, RecordKind::kYear, 4), cut);
  // The new recording replays to its end without a difference.
  std::filesystem::rename("again.rec", kRecording);
  const Replayed second = Replay(0);
  EXPECT_TRUE(second.inputClosed || second.status == 0);
  EXPECT_EQ(second.message, "");
}

// A recording is a file anyone can edit and seal again: the files it names
// are never written. The replay saves where the player's own --save says (or
// in the game's own file), and says which file the recording named.
TEST_F(RecordedGames, AReplayNeverSavesWhereTheRecordingSays) {
  std::filesystem::create_directory("victim");
  WriteFile("victim/precious.txt", "precious");
  WriteFile(kRecording, Changed(recorded.text, [](platform::Recording& r) {
              r.header.options.emplace_back("save", "victim/precious.txt");
            }));
  const Replayed replay = Replay(0);
  EXPECT_EQ(replay.status, 0);
  EXPECT_EQ(ReadFile("victim/precious.txt"), "precious");
  EXPECT_EQ(ReadFile(persistence::kSavedGameFile), recorded.saved);
  EXPECT_EQ(replay.message,
            "the recording was made with --save 'victim/precious.txt', which a replay never takes "
            "from a recording; give --save for that file");
}

}  // namespace
