// Printer destinations: none, a text file, a device, and the print spooler
// (through stand-in lpstat and lp commands placed first on PATH).
#include "platform/printer.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::MakePrinter;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class PrinterTest : public ::testing::Test {
 protected:
  PrinterTest() {
    std::string pattern = (fs::temp_directory_path() / "ih-printer-XXXXXX").string();
    directory_ = ::mkdtemp(pattern.data());
  }
  ~PrinterTest() override { fs::remove_all(directory_); }
  fs::path Path(const std::string& name) const { return directory_ / name; }

 private:
  fs::path directory_;
};

TEST_F(PrinterTest, WithoutADestinationThePrinterIsNeverReady) {
  EXPECT_FALSE(MakePrinter(std::nullopt)->Ready());
}

TEST_F(PrinterTest, AFileGetsEachReportAppendedWithPrinterLineEnds) {
  const fs::path file = Path("report.txt");
  WriteFile(file, "earlier\r\n");
  auto printer = MakePrinter(file.string());
  for (const char* report : {"one", "two"}) {
    ASSERT_TRUE(printer->Ready());
    printer->WriteLine(report);
    printer->WriteLine(" ");
    printer->Finish();
  }
  EXPECT_EQ(ReadFile(file), "earlier\r\none\r\n \r\ntwo\r\n \r\n");
}

TEST_F(PrinterTest, AFileThatCannotBeOpenedIsNotReady) {
  fs::create_directory(Path("folder"));
  EXPECT_FALSE(MakePrinter(Path("folder").string())->Ready());
  EXPECT_FALSE(MakePrinter(Path("missing/report.txt").string())->Ready());
}

TEST_F(PrinterTest, DevicesThatAreNoPrinterAreNotReady) {
  // /dev/null takes writes but has no printer status; an absent device is
  // never created as a file.
  EXPECT_FALSE(MakePrinter("/dev/null")->Ready());
  EXPECT_FALSE(MakePrinter("/dev/ih-no-such-printer")->Ready());
  EXPECT_FALSE(fs::exists("/dev/ih-no-such-printer"));
}

TEST_F(PrinterTest, QueueNamesAreChecked) {
  for (const char* bad : {"lp:", "lp:-d", "lp:a b", "lp:a;b", "lp:$(id)", "lp:a/b"})
    EXPECT_THROW(MakePrinter(std::string(bad)), std::invalid_argument) << bad;
  EXPECT_NO_THROW(MakePrinter(std::string("lp:Office_2.floor@host-1")));
}

// Stand-ins for the spooler's commands: lpstat prints what the test put in
// lpstat-d.out or lpstat-a.out and exits with lpstat.status; lp keeps its
// arguments and its standard input.
class SpoolerTest : public PrinterTest {
 protected:
  SpoolerTest() : previousPath_(getenv("PATH") ? getenv("PATH") : "") {
    fs::create_directory(Path("bin"));
    Script(
        "lpstat",
        "echo \"$@\" >> \"$DIR/lpstat.args\"\n"
        "echo \"$LC_ALL\" > \"$DIR/lpstat.locale\"\n"
        "if [ \"$1\" = -d ]; then cat \"$DIR/lpstat-d.out\"; else cat \"$DIR/lpstat-a.out\"; fi\n"
        "exit $(cat \"$DIR/lpstat.status\" 2>/dev/null || echo 0)\n");
    Script("lp", "printf '%s\\n' \"$@\" > \"$DIR/lp.args\"\ncat > \"$DIR/lp.job\"\n");
    setenv("PATH", (Path("bin").string() + ":/usr/bin:/bin").c_str(), 1);
  }
  ~SpoolerTest() override { setenv("PATH", previousPath_.c_str(), 1); }

  void Script(const std::string& name, const std::string& body) {
    WriteFile(Path("bin") / name, "#!/bin/sh\nDIR='" + Path("").string() + "'\n" + body);
    fs::permissions(Path("bin") / name, fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
  }

 private:
  std::string previousPath_;
};

struct ReadinessCase {
  const char* destination;
  const char* defaultOutput;
  const char* acceptOutput;
  int status;
  bool ready;
  const char* lpstatArgs;
};

TEST_F(SpoolerTest, ReadyWhenTheQueueAcceptsJobs) {
  const ReadinessCase cases[] = {
      {"lp:office", "", "office accepting requests since Mon 01 Jan\n", 0, true, "-a office\n"},
      {"lp:office", "", "office not accepting requests since Mon 01 Jan\n", 0, false,
       "-a office\n"},
      {"lp:office", "", "office accepting requests since Mon 01 Jan\n", 1, false, "-a office\n"},
      {"lp:office", "", "officejet accepting requests since Mon 01 Jan\n", 0, false, "-a office\n"},
      {"lp", "system default destination: hall\n", "hall accepting requests since Mon\n", 0, true,
       "-d\n-a hall\n"},
      {"lp", "no system default destination\n", "hall accepting requests since Mon\n", 0, false,
       "-d\n"},
  };
  for (const ReadinessCase& c : cases) {
    fs::remove(Path("lpstat.args"));
    WriteFile(Path("lpstat-d.out"), c.defaultOutput);
    WriteFile(Path("lpstat-a.out"), c.acceptOutput);
    WriteFile(Path("lpstat.status"), std::to_string(c.status));
    EXPECT_EQ(MakePrinter(std::string(c.destination))->Ready(), c.ready)
        << c.destination << " / " << c.acceptOutput << " / " << c.status;
    EXPECT_EQ(ReadFile(Path("lpstat.args")), c.lpstatArgs) << c.destination;
  }
  EXPECT_EQ(ReadFile(Path("lpstat.locale")), "C\n");
}

TEST_F(SpoolerTest, NotReadyWithoutLpstat) {
  setenv("PATH", Path("nowhere").c_str(), 1);
  EXPECT_FALSE(MakePrinter(std::string("lp:office"))->Ready());
}

TEST_F(SpoolerTest, TheReportGoesToLpAsOneJob) {
  WriteFile(Path("lpstat-a.out"), "office accepting requests since Mon 01 Jan\n");
  auto printer = MakePrinter(std::string("lp:office"));
  ASSERT_TRUE(printer->Ready());
  printer->WriteLine("--- END OF YEAR  3 ");
  printer->WriteLine(" ");
  EXPECT_FALSE(fs::exists(Path("lp.job")));
  printer->Finish();
  EXPECT_EQ(ReadFile(Path("lp.args")), "-d\noffice\n");
  EXPECT_EQ(ReadFile(Path("lp.job")), "--- END OF YEAR  3 \n \n");
}

TEST_F(SpoolerTest, TheDefaultQueueGetsTheJobWithoutArguments) {
  WriteFile(Path("lpstat-d.out"), "system default destination: hall\n");
  WriteFile(Path("lpstat-a.out"), "hall accepting requests since Mon 01 Jan\n");
  auto printer = MakePrinter(std::string("lp"));
  ASSERT_TRUE(printer->Ready());
  printer->WriteLine("line");
  printer->Finish();
  EXPECT_EQ(ReadFile(Path("lp.args")), "\n");
  EXPECT_EQ(ReadFile(Path("lp.job")), "line\n");
}

TEST_F(SpoolerTest, AnLpThatStopsReadingDoesNotEndTheGame) {
  Script("lp", "exit 0\n");
  WriteFile(Path("lpstat-a.out"), "office accepting requests since Mon 01 Jan\n");
  auto printer = MakePrinter(std::string("lp:office"));
  ASSERT_TRUE(printer->Ready());
  for (int i = 0; i < 4000; ++i) printer->WriteLine(std::string(79, '-'));
  printer->Finish();  // a SIGPIPE here would end the test program
  SUCCEED();
}

}  // namespace
