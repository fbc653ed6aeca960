// The files a session opens, tried as a hostile user would: FIFOs, folders
// that are missing, two options naming one file, a history file that is
// not one, a disk that fills up while the game is recorded.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/run.hpp"
#include "app/session.hpp"
#include "history/history.hpp"
#include "persistence/persistence.hpp"
#include "recording/recording_file.hpp"
#include "support/scripted_games.hpp"
#include "support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using persistence_testing::ReadFile;
using persistence_testing::TemporaryDirectory;
using persistence_testing::WriteFile;

constexpr const char* kRecording = "game.rec";

std::string Opened(const app::Options& options) {
  app::Session session;
  return app::OpenSession(options, session);
}

std::string Written(const platform::Recording& recording) {
  platform::RecordingLines lines;
  std::string text = lines.Header(recording.header);
  for (const platform::Record& r : recording.records) text += lines.Line(r);
  return text;
}

TEST(RecordingFiles, AnExistingFileIsNeverReplaced) {
  TemporaryDirectory directory;
  WriteFile(kRecording, "my notes\n");
  app::Options options;
  options.record = kRecording;
  app::Session session;
  EXPECT_EQ(app::OpenSession(options, session),
            "'game.rec' exists already; --record never replaces a file");
  EXPECT_EQ(ReadFile(kRecording), "my notes\n");
}

TEST(RecordingFiles, ABadReplayOrHistoryFileIsRefusedAndLeavesNothingBehind) {
  TemporaryDirectory directory;
  WriteFile("notes.rec", "my notes\n");
  std::filesystem::create_directory("folder");
  struct Case {
    app::Options options;
    const char* error;
  };
  app::Options notARecording;
  notARecording.replay = "notes.rec";
  notARecording.record = "new.rec";
  app::Options missing;
  missing.replay = "missing.rec";
  app::Options folderHistory;
  folderHistory.record = "new.rec";
  folderHistory.history = "folder";
  for (const Case& c : {Case{notARecording, "cannot replay 'notes.rec': it is not a recorded game"},
                        Case{missing,
                             "cannot read the recording 'missing.rec': No such file or "
                             "directory"},
                        Case{folderHistory,
                             "cannot open the history file 'folder': Is a "
                             "directory"}}) {
    app::Session session;
    EXPECT_EQ(app::OpenSession(c.options, session), c.error);
    EXPECT_FALSE(std::filesystem::exists("new.rec")) << c.error;
  }
}

TEST(RecordingFiles, ARecordingOfAnotherVersionIsRefused) {
  TemporaryDirectory directory;
  platform::Recording recording;
  recording.header.program = "0.9.0";
  WriteFile(kRecording, Written(recording));
  app::Options options;
  options.replay = kRecording;
  app::Session session;
  EXPECT_EQ(app::OpenSession(options, session),
            std::string("cannot replay 'game.rec': it was recorded by version 0.9.0 of the game; "
                        "this is version ") +
                IH_VERSION);
}

// The web build's file system has no FIFOs and no file size limit.
#ifndef __EMSCRIPTEN__
// Every file option meets a FIFO at once: opening one waits for its other
// end, so none is opened for waiting, and none is taken.
TEST(SessionFiles, AFifoIsRefusedAtOnceForEveryFileOption) {
  TemporaryDirectory directory;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  alarm(20);  // a hang fails the test instead of stopping the run
  struct Case {
    const char* what;
    app::Options options;
    const char* error;
  };
  std::vector<Case> cases(5);
  cases[0] = {"--replay", {}, "cannot read the recording 'fifo': it is not a regular file"};
  cases[0].options.replay = "fifo";
  cases[1] = {"--history", {}, "cannot open the history file 'fifo': it is not a regular file"};
  cases[1].options.history = "fifo";
  cases[2] = {"--save", {}, "cannot use the file of --save 'fifo': it is not a regular file"};
  cases[2].options.save = "fifo";
  cases[3] = {"--printer", {}, "cannot use the printer file 'fifo': it is not a regular file"};
  cases[3].options.printer = "fifo";
  cases[4] = {"--record", {}, "'fifo' exists already; --record never replaces a file"};
  cases[4].options.record = "fifo";
  for (Case& c : cases) {
    if (c.options.record.value_or("") != "fifo") c.options.record = "new.rec";
    EXPECT_EQ(Opened(c.options), c.error) << c.what;
    EXPECT_FALSE(fs::exists("new.rec")) << c.what;
  }
  alarm(0);
}

#endif

// A missing folder, or a folder where a file belongs, is found before the
// game starts, not at S or P.
TEST(SessionFiles, AFileInAMissingFolderOrAFolderIsRefusedBeforeTheGame) {
  TemporaryDirectory directory;
  fs::create_directory("folder");
  fs::create_symlink("gone/IHGAME.DAT", "link.dat");
  struct Case {
    std::optional<std::string> save;
    std::optional<std::string> printer;
    const char* error;
  };
  for (const Case& c : {
           Case{"gone/game.dat",
                {},
                "cannot use the file of --save 'gone/game.dat': its folder 'gone' does not exist"},
           Case{"link.dat",
                {},
                "cannot use the file of --save 'link.dat': its folder 'gone' does not exist"},
           Case{"folder", {}, "cannot use the file of --save 'folder': it is a folder"},
           Case{{},
                "gone/report.txt",
                "cannot use the printer file 'gone/report.txt': its folder 'gone' does not exist"},
           Case{{}, "folder", "cannot use the printer file 'folder': it is a folder"},
       }) {
    app::Options options;
    options.save = c.save;
    options.printer = c.printer;
    options.record = "new.rec";
    EXPECT_EQ(Opened(options), c.error);
    EXPECT_FALSE(fs::exists("new.rec")) << c.error;
  }
  // The spooler, a device, a new file in a folder that is there: accepted.
  for (const char* printer : {"lp", "lp:office", "/dev/null", "folder/report.txt"}) {
    app::Options options;
    options.printer = printer;
    options.save = "folder/game.dat";
    EXPECT_EQ(Opened(options), "") << printer;
  }
}

// Two options naming one file would write over each other: refused, whether
// the file exists or not, under two spellings or through a link.
TEST(SessionFiles, TwoOptionsNamingOneFileAreRefused) {
  TemporaryDirectory directory;
  fs::create_directory("sub");
  WriteFile("h.csv", history::CsvHeader());
  fs::create_symlink("h.csv", "link.csv");
  fs::create_symlink("sub/later.rec", "later-link");
  struct Case {
    std::optional<std::string> record, history, save, printer;
    const char* error;
  };
  for (const Case& c : {
           Case{"same.rec", "same.rec", {}, {}, "--record and --history name the same file"},
           Case{"sub/later.rec", "later-link", {}, {}, "--record and --history name the same"},
           Case{"./sub/../sub/x.rec", "sub/x.rec", {}, {}, "--record and --history"},
           Case{{}, "h.csv", {}, "link.csv", "--history and --printer name the same file"},
           Case{{}, "h.csv", "./h.csv", {}, "--history and --save name the same file"},
           Case{"IHGAME.DAT", {}, {}, {}, "--record and the saved game name the same file"},
           Case{"x.rec", {}, "x.rec", {}, "--record and --save name the same file"},
       }) {
    app::Options options;
    options.record = c.record;
    options.history = c.history;
    options.save = c.save;
    options.printer = c.printer;
    const std::string error = Opened(options);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    for (const char* made : {"same.rec", "sub/later.rec", "sub/x.rec", "x.rec", "IHGAME.DAT"})
      EXPECT_FALSE(fs::exists(made)) << c.error;
  }
}

// Rows are added only to a history file of this game; any other file stays
// as it was, and one whose last row a full disk cut is not glued to.
TEST(SessionFiles, AHistoryIsAddedOnlyToAHistoryFileOfThisGame) {
  TemporaryDirectory directory;
  const std::string header = history::CsvHeader();
  struct Case {
    const char* text;
    const char* error;
  };
  const std::string oldHeader =
      "year,country,name,in_game,land,population,gnp_per_capita,treasury,army_units,soldiers,"
      "credit_rating\n1,1,\"A\",1,1,1,1,1,1,1,1\n";
  const std::string cut = header + "1,1,\"A\",1,1,1,1,1,1,1,1\n2,1,\"A\",1,3";
  for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
           {"my notes\n", "its first line is not this game's history header; name a new file"},
           {oldHeader, "its first line is not this game's history header; name a new file"},
           {header.substr(0, 20),
            "its first line is not this game's history header; name a new file"},
           {cut, "its last row is cut short"},
       }) {
    WriteFile("h.csv", text);
    app::Options options;
    options.history = "h.csv";
    EXPECT_EQ(Opened(options), "cannot add to the history file 'h.csv': " + error) << text;
    EXPECT_EQ(ReadFile("h.csv"), text);
  }
  for (const std::string& text : {std::string(), header, header + "1,1,\"A\",1,1,1,1,1,1,1,1\n"}) {
    WriteFile("h.csv", text);
    app::Options options;
    options.history = "h.csv";
    app::Session session;
    EXPECT_EQ(app::OpenSession(options, session), "") << text;
    EXPECT_EQ(session.historyHasRows, !text.empty());
  }
}

#ifndef __EMSCRIPTEN__
// Files larger than the limit cannot be written past it: as a full disk, the
// writes fail from there on.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) : signal_(signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, signal_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit previous_{};
  void (*signal_)(int);
};

bool Showed(const std::vector<platform::Frame>& frames, const std::string& row) {
  for (const platform::Frame& frame : frames)
    if (platform::FrameRow(frame, platform::kRows).rfind(row, 0) == 0) return true;
  return false;
}

// Two humans and a computer over five years, the files filling up on the way.
struct FilledGame {
  explicit FilledGame(const app::Options& options, rlim_t limit) {
    played.atMenu = {{5, "ey\r"}};
    played.platform.onPresent = [this](const platform::Frame& f) { frames.push_back(f); };
    app::Session session;
    EXPECT_EQ(app::OpenSession(options, session), "");
    session.clock = [this] { return played.platform.now; };
    {
      const FullDisk full(limit);
      run = played.PlayProgram(options, session);
    }
    message = session.message;
  }
  testing_support::ScriptedGame played{{.humans = 2, .computers = 1, .seed = 7}};
  std::vector<platform::Frame> frames;
  testing_support::ProgramRun run;
  std::string message;
};

// The recording stops at the first line that does not fit: what it holds is
// every line before it, which replays and hands the game over; the player is
// told on the screen at once, and after the game.
TEST(SessionFiles, AFullDiskLeavesARecordingThatReplaysToWhereItStopped) {
  TemporaryDirectory directory;
  app::Options options;
  options.record = kRecording;
  const FilledGame game(options, 3000);
  EXPECT_EQ(game.run.status, 0);
  EXPECT_TRUE(Showed(game.frames, "The recording stops here: 'game.rec' could not be written."));
  EXPECT_EQ(game.message,
            "the recording 'game.rec' could not be written in full: it ends where the writing "
            "failed, and replays to there");
  const std::string text = ReadFile(kRecording);
  ASSERT_GT(text.size(), 2000u);
  EXPECT_LE(text.size(), 3000u);
  EXPECT_EQ(text.back(), '\n');
  const platform::RecordingRead read = platform::ReadRecording(text);
  ASSERT_TRUE(read.recording) << read.error;
  EXPECT_FALSE(read.recording->cutShort);
  EXPECT_FALSE(read.recording->ended);

  platform::ScriptedPlatform viewer;
  std::vector<platform::Frame> frames;
  viewer.onPresent = [&frames](const platform::Frame& f) { frames.push_back(f); };
  app::Options replay;
  replay.replay = kRecording;
  replay.speed = 0;
  app::Session session;
  ASSERT_EQ(app::OpenSession(replay, session), "");
  session.clock = [&viewer] { return viewer.now; };
  EXPECT_THROW(app::RunGame(viewer, replay, session), platform::InputClosed);
  EXPECT_EQ(session.message, "");
  EXPECT_TRUE(Showed(frames, "End of the recording: you play on from here."));
}

// The history too keeps whole rows only, and says so.
TEST(SessionFiles, AFullDiskLeavesAHistoryOfWholeRows) {
  TemporaryDirectory directory;
  app::Options options;
  options.history = "h.csv";
  const FilledGame game(options, 800);
  EXPECT_EQ(game.run.status, 0);
  EXPECT_TRUE(Showed(game.frames, "The history stops here: 'h.csv' could not be written."));
  EXPECT_EQ(game.message,
            "the history 'h.csv' could not be written in full: its last rows are missing");
  const std::string text = ReadFile("h.csv");
  ASSERT_GT(text.size(), history::CsvHeader().size());
  EXPECT_EQ(text.back(), '\n');
  // Every row names the game's seed, given here.
  for (std::size_t end = text.find('\n'); end + 1 < text.size(); end = text.find('\n', end + 1))
    EXPECT_EQ(text.substr(end + 1, 4), "7,0,") << text.substr(end + 1, 40);
  // The file is a history that can be added to.
  app::Session session;
  EXPECT_EQ(app::OpenSession(options, session), "");
}

#endif

}  // namespace
