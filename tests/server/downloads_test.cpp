// What an online game's players take home: the download messages, the
// printer that hands each report on, the look at the saved game's file, the
// platform that sends both to every player but spectators once the game is
// live, and where the terminal client keeps them.
#include "server/downloads.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/keep_download.hpp"
#include "persistence/saved_game_file.hpp"
#include "server/online_platform.hpp"
#include "support/temporary_directory.hpp"

namespace {

using server::Download;

// Binary mode keeps each carriage return as written, so line ends can be compared exactly. A file
// that cannot be opened reads as an empty string.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(DownloadMessageTest, BothFilesRoundTripWithAnyBytes) {
  // The length 7 is given because a plain literal would end at its zero byte. The contents hold a
  // newline as well, which must not be mistaken for the one after the name, and an empty report
  // must survive too.
  for (const Download& download :
       {Download{"IHGAME.DAT", std::string("a\0b\nc\r\n", 7)}, Download{"REPORT.TXT", "Year 1\r\n"},
        Download{"REPORT.TXT", ""}}) {
    const std::string message = server::EncodeDownload(download);
    EXPECT_EQ(message[0], '\0') << "no frame begins so";
    EXPECT_EQ(server::DecodeDownload(message), download);
  }
}

TEST(DownloadMessageTest, RefusesFramesOtherNamesAndTooMuch) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes, which a conversion from a plain literal would cut off. In
  // turn: nothing at all, no name, no newline, a wrong first byte, and then names that differ by
  // case, by a path, by being empty or by an added ending. A name has to match whole.
  for (const std::string& message :
       {""s, "\0"s, "\0IHGAME.DAT"s, "\x01IHGAME.DAT\nx"s, "\0ihgame.dat\nx"s,
        "\0../IHGAME.DAT\nx"s, "\0\nx"s, "\0REPORT.TXT.sh\nx"s})
    EXPECT_FALSE(server::DecodeDownload(message)) << ::testing::PrintToString(message);
  const std::string tooLarge(server::kLargestDownload + 1, 'x');
  // One byte over the limit is refused and exactly the limit passes, so the limit counts the
  // contents alone, without the name in front.
  EXPECT_FALSE(server::DecodeDownload(server::EncodeDownload({"IHGAME.DAT", tooLarge})));
  EXPECT_TRUE(server::DecodeDownload(server::EncodeDownload({"IHGAME.DAT", tooLarge.substr(1)})));
}

TEST(DownloadPrinterTest, HandsOnEachReportWholeWithAPrintersLineEnds) {
  std::vector<std::string> delivered;
  // Lines are only gathered until Finish, which passes the whole report to this callback in one
  // call.
  server::DownloadPrinter printer([&](std::string report) { delivered.push_back(report); });
  EXPECT_TRUE(printer.Ready());
  printer.WriteLine("Year 1");
  printer.WriteLine("");
  EXPECT_TRUE(delivered.empty()) << "nothing before the report is finished";
  printer.Finish();
  // A report begun again from the start, and an empty one.
  EXPECT_TRUE(printer.Ready());
  printer.WriteLine("cut short");
  // Ready drops the unfinished lines, so "cut short" is in no report.
  EXPECT_TRUE(printer.Ready());
  printer.WriteLine("Year 2");
  printer.Finish();
  // A report without lines is not handed on: four Ready calls and three Finish calls give two
  // deliveries.
  printer.Ready();
  printer.Finish();
  EXPECT_EQ(delivered, (std::vector<std::string>{"Year 1\r\n\r\n", "Year 2\r\n"}));
}

TEST(SavedGameWatchTest, TellsOfEachWriteOnce) {
  persistence_testing::TemporaryDirectory folder;
  server::SavedGameWatch watch("game.dat");
  EXPECT_EQ(watch.Changed(), std::nullopt) << "no file yet";
  ASSERT_TRUE(persistence::ReplaceFile("game.dat", "first"));
  // Changed gives the new contents and remembers having told of them, so asking again without a
  // write gives nothing.
  EXPECT_EQ(watch.Changed(), "first");
  EXPECT_EQ(watch.Changed(), std::nullopt);
  // The same game saved again is a new download.
  ASSERT_TRUE(persistence::ReplaceFile("game.dat", "first"));
  // The contents equal those told before, so comparing contents would miss this write; it is the
  // replacing of the file that counts.
  EXPECT_EQ(watch.Changed(), "first");
  std::filesystem::remove("game.dat");
  EXPECT_EQ(watch.Changed(), std::nullopt);
  std::filesystem::create_directory("game.dat");
  EXPECT_EQ(watch.Changed(), std::nullopt) << "not a file";
}

// A viewer that keeps the downloads it is sent. Screens and downloads arrive through the same
// SendFrame, and whatever does not decode as a download is dropped.
class Kept : public server::Viewer {
 public:
  void SendText(std::string) override {}
  void SendFrame(std::string bytes) override {
    if (const auto download = server::DecodeDownload(bytes)) downloads.push_back(*download);
  }
  void Close(std::string) override {}
  std::vector<Download> downloads;
};

TEST(OnlineDownloadsTest, EveryPlayerButSpectatorsGetsWhatALiveGameSavesAndPrints) {
  persistence_testing::TemporaryDirectory folder;
  server::OnlinePlatform online([](const std::string&) { return int64_t{0}; });
  online.WatchSavedGame("game.dat");
  std::map<server::Role, std::shared_ptr<Kept>> viewers;
  for (const server::Role role :
       {server::Role::kHost, server::Role::kSeat, server::Role::kSpectator}) {
    viewers[role] = std::make_shared<Kept>();
    // The seat player gets seat number 1, the host and the spectator 0.
    online.Attach(viewers[role], {{1, role, role == server::Role::kSeat ? 1 : 0},
                                  std::to_string(static_cast<int>(role)),
                                  "Land"});
  }
  // A rebuilt game's replay saves and prints before the game is live.
  ASSERT_TRUE(persistence::ReplaceFile("game.dat", "replayed"));
  online.printer().Ready();
  online.printer().WriteLine("replayed");
  online.printer().Finish();
  // The first wait for a key is what makes the game live. The file and the report made before it
  // are passed over, which is why "replayed" is missing from the expected downloads. A wait of
  // zero returns without a key.
  EXPECT_FALSE(online.WaitForKey(platform::Millis(0)));
  ASSERT_TRUE(persistence::ReplaceFile("game.dat", "saved"));
  // This wait lets the platform look at the file again after the save. It comes before the report
  // is printed, and the expected order is the same.
  EXPECT_FALSE(online.WaitForKey(platform::Millis(0)));
  EXPECT_TRUE(online.printer().Ready());
  online.printer().WriteLine("printed");
  online.printer().Finish();
  // Players see these fixed names, whatever the server calls its own file; here that is game.dat.
  const std::vector<Download> expected = {{"IHGAME.DAT", "saved"}, {"REPORT.TXT", "printed\r\n"}};
  EXPECT_EQ(viewers[server::Role::kHost]->downloads, expected);
  EXPECT_EQ(viewers[server::Role::kSeat]->downloads, expected);
  EXPECT_TRUE(viewers[server::Role::kSpectator]->downloads.empty());
}

TEST(KeepDownloadTest, ReplacesTheSavedGameAndAppendsReports) {
  persistence_testing::TemporaryDirectory folder;
  EXPECT_EQ(client::KeepDownload({"IHGAME.DAT", "one"}), "The saved game is in IHGAME.DAT here.");
  EXPECT_EQ(client::KeepDownload({"IHGAME.DAT", "two"}), "The saved game is in IHGAME.DAT here.");
  EXPECT_EQ(FileText("IHGAME.DAT"), "two");
  client::KeepDownload({"REPORT.TXT", "Year 1\r\n\r\nend\r\n"});
  client::KeepDownload({"REPORT.TXT", "Year 2\r\n"});
  // The second report follows straight on the first with nothing put between them, while the saved
  // game above holds only its latest contents.
  EXPECT_EQ(FileText("REPORT.TXT"), "Year 1\r\n\r\nend\r\nYear 2\r\n");
}

TEST(KeepDownloadTest, SaysWhatCouldNotBeWrittenAndLeavesItAlone) {
  persistence_testing::TemporaryDirectory folder;
  // A directory under each name cannot be opened for writing as a file, so both ways of keeping a
  // download fail.
  std::filesystem::create_directory("IHGAME.DAT");
  std::filesystem::create_directory("REPORT.TXT");
  EXPECT_EQ(client::KeepDownload({"IHGAME.DAT", "one"}),
            "IHGAME.DAT could not be written here: the saved game was not kept.");
  EXPECT_EQ(client::KeepDownload({"REPORT.TXT", "Year 1\r\n"}),
            "REPORT.TXT could not be written here: the report was not kept.");
  EXPECT_TRUE(std::filesystem::is_directory("IHGAME.DAT"));
  // The failed write has neither replaced the directory nor left anything inside it.
  EXPECT_TRUE(std::filesystem::is_empty("IHGAME.DAT"));
}

}  // namespace
