// Printer destinations: none, a text file, a device, and the print spooler
// (through stand-in lpstat and lp commands placed first on PATH).
#include "terminal/printer.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::MakePrinter;
using namespace std::chrono_literals;

// A file that cannot be opened reads as an empty string; ProcessEnded depends on that for a
// process that is gone.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // caller goes on. Earlier content is replaced.
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test a fresh temporary directory and removes it with everything in it afterwards.
// GoogleTest builds a new fixture object for each test, so no files carry over from one to the
// next.
class PrinterTest : public ::testing::Test {
 protected:
  PrinterTest() {
    std::string pattern = (fs::temp_directory_path() / "ih-printer-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, which is why it needs a modifiable
    // string.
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
  // Text already in the file shows that reports are added after it and do not replace it.
  WriteFile(file, "earlier\r\n");
  auto printer = MakePrinter(file.string());
  for (const char* report : {"one", "two"}) {
    ASSERT_TRUE(printer->Ready());
    printer->WriteLine(report);
    printer->WriteLine(" ");
    printer->Finish();
  }
  // Both reports end up in order, each as its text and a line of one space, with CR LF after every
  // line.
  EXPECT_EQ(ReadFile(file), "earlier\r\none\r\n \r\ntwo\r\n \r\n");
}

TEST_F(PrinterTest, AFileThatCannotBeOpenedIsNotReady) {
  // A directory cannot be opened for writing, and a file cannot be created below a directory that
  // does not exist.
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
  // An empty name, one that lp would take for an option, and names with a space, shell characters
  // or a slash are refused when the printer is made, before Ready is called.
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
    // Arguments are appended, one line per call, so a test can see which calls were made and in
    // what order. Without an lpstat.status file the exit status is 0.
    Script(
        "lpstat",
        "echo \"$@\" >> \"$DIR/lpstat.args\"\n"
        "echo \"$LC_ALL\" > \"$DIR/lpstat.locale\"\n"
        "if [ \"$1\" = -d ]; then cat \"$DIR/lpstat-d.out\"; else cat \"$DIR/lpstat-a.out\"; fi\n"
        "exit $(cat \"$DIR/lpstat.status\" 2>/dev/null || echo 0)\n");
    // Each argument goes on a line of its own, which shows that a title containing spaces arrived
    // as one argument.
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
  // The near misses matter most: an accepting line does not count when lpstat exits with 1, and
  // "officejet" must not pass for "office". For plain "lp" the name hall is taken from the -d
  // answer and asked about with -a; when there is no default, the second call is not made.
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
  // The answers are recognised by their English wording, so lpstat has to run in the C locale
  // whatever the user's own is.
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
  // Nothing has reached lp yet: lines are held until Finish, so that a report becomes one job.
  EXPECT_FALSE(fs::exists(Path("lp.job")));
  printer->Finish();
  // The job title takes its year from the report's heading, "END OF YEAR  3" giving "year 3".
  // Unlike the file destination, the job has plain newlines without CR.
  EXPECT_EQ(ReadFile(Path("lp.args")), "-d\noffice\n-t\nIMPERIAL HELM PLUS, year 3\n");
  EXPECT_EQ(ReadFile(Path("lp.job")), "--- END OF YEAR  3 \n \n");
}

TEST_F(SpoolerTest, TheDefaultQueueGetsTheJobWithOnlyItsTitle) {
  WriteFile(Path("lpstat-d.out"), "system default destination: hall\n");
  WriteFile(Path("lpstat-a.out"), "hall accepting requests since Mon 01 Jan\n");
  auto printer = MakePrinter(std::string("lp"));
  ASSERT_TRUE(printer->Ready());
  printer->WriteLine("--- END OF YEAR  12 ");
  printer->Finish();
  // No -d is passed although hall was found by the readiness check; lp picks the default queue
  // itself.
  EXPECT_EQ(ReadFile(Path("lp.args")), "-t\nIMPERIAL HELM PLUS, year 12\n");
  EXPECT_EQ(ReadFile(Path("lp.job")), "--- END OF YEAR  12 \n");
}

TEST_F(SpoolerTest, AnLpThatStopsReadingDoesNotEndTheGame) {
  Script("lp", "exit 0\n");
  WriteFile(Path("lpstat-a.out"), "office accepting requests since Mon 01 Jan\n");
  auto printer = MakePrinter(std::string("lp:office"));
  ASSERT_TRUE(printer->Ready());
  // 4000 lines of 80 bytes with their newline make 320,000 bytes, more than the 64 KiB a Linux
  // pipe usually holds, so the writer is bound to meet the closed pipe.
  for (int i = 0; i < 4000; ++i) printer->WriteLine(std::string(79, '-'));
  printer->Finish();  // a SIGPIPE here would end the test program
  SUCCEED();
}

// A process that was killed may stay a zombie for a moment until its parent
// (or init) collects it; either way it runs no more.
bool ProcessEnded(const std::string& pidText, std::chrono::seconds limit) {
  const fs::path stat = "/proc/" + pidText + "/stat";
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::string fields = ReadFile(stat);
    const auto close = fields.rfind(')');
    // An empty text means the /proc entry is gone. Otherwise the state letter is two characters
    // after the last closing parenthesis, as the command name before it may hold parentheses too:
    // "41 (sleep) Z" gives Z.
    if (fields.empty() || (close != std::string::npos && fields.substr(close + 2, 1) == "Z"))
      return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// Commands that hang: each runs a sleep of its own, which would outlast the
// test, and would succeed if it were waited for.
TEST_F(SpoolerTest, AnLpstatThatOverrunsIsEndedAndThePrinterIsNotReady) {
  // The script would print an accepting line once its sleep is over, so the printer can be not
  // ready here just because the wait was cut short.
  Script("lpstat",
         "sleep 60 &\necho $! > \"$DIR/sleep.pid\"\nwait $!\n"
         "echo 'office accepting requests since Mon 01 Jan'\n");
  EXPECT_FALSE(MakePrinter(std::string("lp:office"))->Ready());
  EXPECT_TRUE(ProcessEnded(ReadFile(Path("sleep.pid")).substr(0, 10), 10s));
}

TEST_F(SpoolerTest, AnLpThatOverrunsIsEnded) {
  // Standard input is read to its end before the hang, so the whole job is received. The lp.done
  // file would appear if Finish let the script run to its end.
  Script("lp",
         "cat > \"$DIR/lp.job\"\nsleep 60 &\necho $! > \"$DIR/sleep.pid\"\nwait $!\n"
         "touch \"$DIR/lp.done\"\n");
  WriteFile(Path("lpstat-a.out"), "office accepting requests since Mon 01 Jan\n");
  auto printer = MakePrinter(std::string("lp:office"));
  ASSERT_TRUE(printer->Ready());
  printer->WriteLine("--- END OF YEAR  3 ");
  printer->Finish();
  EXPECT_EQ(ReadFile(Path("lp.job")), "--- END OF YEAR  3 \n");
  EXPECT_TRUE(ProcessEnded(ReadFile(Path("sleep.pid")).substr(0, 10), 10s));
  EXPECT_FALSE(fs::exists(Path("lp.done")));
}

// A print server on 127.0.0.1 that takes connections and never answers.
class SilentServer {
 public:
  SilentServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0 in the zeroed address, so the kernel picks a free one and getsockname tells
    // which. On failure port_ remains 0, which the fixture's SetUp checks.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    // Started last, when the socket is listening and the members the thread uses, including those
    // declared after it, are constructed.
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~SilentServer() {
    // The thread has to be joined before the sockets are closed, since it still uses listener_ and
    // clients_. After that no lock is needed, and entries already set to -1 just make close fail
    // harmlessly.
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    for (int fd : clients_) ::close(fd);
    ::close(listener_);
  }
  int port() const { return port_; }

  // True when at least one client came and every one has closed its
  // connection, waiting up to the limit for that.
  bool ClientsCameAndWent(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        // A closed connection keeps its place as -1 and is counted once, so two clients with one
        // gone compare as 1 against 2. Without any client the answer stays false, since equal
        // zeros would prove nothing.
        if (!clients_.empty() && closed_ == clients_.size()) return true;
        for (int& fd : clients_) {
          if (fd >= 0 && HasClosed(fd)) {
            ::close(fd);
            fd = -1;
            ++closed_;
          }
        }
      }
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(20ms);
    }
  }

 private:
  // Reads away what the client sent; true once it has closed its end.
  static bool HasClosed(int fd) {
    char buffer[4096];
    for (;;) {
      // MSG_DONTWAIT makes an open but quiet connection return a negative count at once instead of
      // blocking with the mutex held. Zero is the orderly end of the stream.
      const ssize_t count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (count == 0) return true;
      if (count < 0) return false;
    }
  }

  void Accept() {
    // The server ends with the test, and at the latest after a minute.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!stop_ && std::chrono::steady_clock::now() < end) {
      pollfd fd{listener_, POLLIN, 0};
      // Waiting 50 ms at a time lets the loop notice stop_ soon, so the destructor's join is
      // short.
      if (::poll(&fd, 1, 50) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      std::lock_guard lock(mutex_);
      if (client >= 0) clients_.push_back(client);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  // Guards clients_ and closed_, which the accepting thread and the test's thread share. stop_ is
  // read outside the lock and is atomic for that reason.
  std::mutex mutex_;
  std::vector<int> clients_;
  size_t closed_ = 0;
};

bool HaveSpoolerCommands() {
  return fs::exists("/usr/bin/lpstat") && fs::exists("/usr/bin/lp");
}

// The real lpstat and lp (the cups-client package) against the silent server.
class SilentSpoolerTest : public SpoolerTest {
 protected:
  // The CUPS commands take their server from CUPS_SERVER, which child processes inherit from this
  // environment. A machine without them skips the test instead of failing it.
  void SetUp() override {
    if (!HaveSpoolerCommands()) GTEST_SKIP() << "lpstat and lp are not installed (cups-client)";
    ASSERT_NE(server_.port(), 0);
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(server_.port())).c_str(), 1);
  }
  void TearDown() override { unsetenv("CUPS_SERVER"); }
  SilentServer server_;
};

TEST_F(SilentSpoolerTest, APrintServerThatNeverAnswersMeansNotReady) {
  fs::remove(Path("bin") / "lpstat");
  EXPECT_FALSE(MakePrinter(std::string("lp:office"))->Ready());
  // This also proves that the real command did reach the server, and that its connection did not
  // stay open after the printer gave up.
  EXPECT_TRUE(server_.ClientsCameAndWent(10s));
}

TEST_F(SilentSpoolerTest, AJobForAPrintServerThatNeverAnswersIsGivenUp) {
  fs::remove(Path("bin") / "lp");
  WriteFile(Path("lpstat-a.out"), "office accepting requests since Mon 01 Jan\n");
  auto printer = MakePrinter(std::string("lp:office"));
  ASSERT_TRUE(printer->Ready());
  printer->WriteLine("--- END OF YEAR  3 ");
  printer->Finish();
  EXPECT_TRUE(server_.ClientsCameAndWent(10s));
}

}  // namespace
