// Printer destinations for the year report: a parallel-port device, the
// system's print spooler, or a text file.
#include "terminal/printer.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/terminal_signals.hpp"

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The status a ready printer reads: not busy, no acknowledge pending, paper
// present, selected, no error.
constexpr int kReadyStatus = 223;

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Descriptor() { Close(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Write errors are not reported: a printer that fails while the report is
// sent is not noticed.
void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data.remove_prefix(static_cast<size_t>(written));
  }
}

// Opens without waiting (a FIFO without a reader, a device that is offline)
// and then lets the writes block as usual.
Descriptor OpenForWriting(const std::string& path, int flags) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags, 0644));
  if (fd.valid()) ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

class NoPrinter : public Printer {
 public:
  bool Ready() override { return false; }
  void WriteLine(const std::string&) override {}
  void Finish() override {}
};

// A parallel-port printer through the Linux lp driver.
class DevicePrinter : public Printer {
 public:
  explicit DevicePrinter(std::string path) : path_(std::move(path)) {}
  bool Ready() override {
    device_ = OpenForWriting(path_, 0);
    int status = 0;
    if (device_.valid() && ::ioctl(device_.get(), LPGETSTATUS, &status) == 0 &&
        status == kReadyStatus)
      return true;
    device_.Close();
    return false;
  }
  void WriteLine(const std::string& line) override {
    if (device_.valid()) WriteAll(device_.get(), line + "\r\n");
  }
  void Finish() override { device_.Close(); }

 private:
  std::string path_;
  Descriptor device_;
};

// A text file the report is appended to, line ends as a printer gets them.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  bool Ready() override {
    report_.clear();
    file_ = OpenForWriting(path_, O_APPEND | O_CREAT);
    return file_.valid();
  }
  void WriteLine(const std::string& line) override { report_ += line + "\r\n"; }
  void Finish() override {
    if (file_.valid()) WriteAll(file_.get(), report_);
    file_.Close();
    report_.clear();
  }

 private:
  std::string path_;
  Descriptor file_;
  std::string report_;
};

// The children see the C locale, so that lpstat's answers can be read, and
// SIGPIPE in its default state whatever the game has done with it.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "LC_ALL=", 7) != 0) variables.emplace_back(*entry);
  variables.emplace_back("LC_ALL=C");
  return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// How long the readiness check (one or two lpstat commands) or a job may
// take; after it the printer counts as not ready, or the job as failed, as
// for any other spooler trouble.
constexpr std::chrono::seconds kSpoolerTimeLimit{5};

int PollTimeout(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// A spooler command (looked up in PATH, no shell) in a process group of its
// own, with the given standard input and output; its standard error goes
// nowhere. A command still running when this is dropped (it overran, or the
// game is ending) is killed with everything it started.
class Command {
 public:
  Command(std::vector<std::string> args, int input, int output);
  ~Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  bool Started() const { return pid_ > 0; }
  // Waits for the command to end, up to the deadline; true when it exited
  // with status 0.
  bool Succeeded(Clock::time_point deadline);

 private:
  pid_t pid_ = -1;
};

Command::Command(std::vector<std::string> args, int input, int output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  // SIGPIPE and SIGXFSZ, which the game ignores, act on the command as usual.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::vector<std::string> environment = ChildEnvironment();
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(environment);
  if (::posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
    pid_ = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

Command::~Command() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool Command::Succeeded(Clock::time_point deadline) {
  // The command has closed its output, so it is ending: look again every
  // few milliseconds.
  constexpr int kLookAgainMs = 5;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (done < 0 && errno != EINTR) {
      pid_ = -1;
      return false;
    }
    if (Clock::now() >= deadline) return false;
    PollHonouringSignals({}, std::min(kLookAgainMs, PollTimeout(deadline)));
  }
}

struct Pipe {
  Descriptor read;
  Descriptor write;
};

bool MakePipe(Pipe& pipe) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  pipe.read = Descriptor(ends[0]);
  pipe.write = Descriptor(ends[1]);
  return true;
}

// One write to a pipe whose reader may be gone, without the SIGPIPE ending
// the game; the number of bytes taken, or -1.
ssize_t WriteToPipe(int fd, std::string_view data) {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  sigset_t pending;
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t written = ::write(fd, data.data(), data.size());
  sigpending(&pending);
  if (!alreadyPending && sigismember(&pending, SIGPIPE) == 1) {
    const timespec noWait{};
    ::sigtimedwait(&pipeSignal, nullptr, &noWait);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return written;
}

// Takes what the command prints (the first 64 KiB) until it closes its output.
void ReadOutput(Descriptor& from, std::string& output) {
  constexpr size_t kLimit = 65536;
  char buffer[4096];
  const ssize_t count = ::read(from.get(), buffer, sizeof buffer);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (count <= 0) {
    from.Close();
  } else if (output.size() < kLimit) {
    output.append(buffer, static_cast<size_t>(count));
  }
}

// Gives the command its input as it takes it; a command that stops reading
// gets no more.
void WriteInput(Descriptor& to, std::string_view& input) {
  const ssize_t written = WriteToPipe(to.get(), input);
  if (written < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (written <= 0) {
    to.Close();
    return;
  }
  input.remove_prefix(static_cast<size_t>(written));
  if (input.empty()) to.Close();
}

// Runs the command with the input on its standard input; true when it exits
// with status 0 by the deadline. What it printed is in output.
bool RunCommand(const std::vector<std::string>& args, std::string_view input, std::string& output,
                Clock::time_point deadline) {
  Pipe in;
  Pipe out;
  if (!MakePipe(in) || !MakePipe(out)) return false;
  Command command(args, in.read.get(), out.write.get());
  in.read.Close();
  out.write.Close();
  if (!command.Started()) return false;
  ::fcntl(in.write.get(), F_SETFL, ::fcntl(in.write.get(), F_GETFL) | O_NONBLOCK);
  if (input.empty()) in.write.Close();
  while (out.read.valid()) {
    if (Clock::now() >= deadline) return false;
    pollfd fds[2] = {{out.read.get(), POLLIN, 0},
                     {in.write.valid() ? in.write.get() : -1, POLLOUT, 0}};
    if (PollHonouringSignals(fds, PollTimeout(deadline)) < 0 && errno != EINTR) return false;
    if (fds[0].revents != 0) ReadOutput(out.read, output);
    if (fds[1].revents != 0) WriteInput(in.write, input);
  }
  in.write.Close();
  return command.Succeeded(deadline);
}

// From "system default destination: NAME".
std::string DefaultDestination(const std::string& output) {
  constexpr std::string_view kLabel = "system default destination: ";
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(kLabel, 0) != 0) continue;
    std::istringstream rest(line.substr(kLabel.size()));
    std::string name;
    rest >> name;
    return name;
  }
  return {};
}

// lpstat -a answers "NAME accepting requests since ..." or "NAME not accepting ...".
bool SaysAccepting(const std::string& output, const std::string& queue) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    std::string state;
    words >> name >> state;
    if (name == queue && state == "accepting") return true;
  }
  return false;
}

// The job's title: the game's name and the year of the report's first line.
std::string JobTitle(const std::string& report) {
  constexpr std::string_view kGame = "IMPERIAL HELM PLUS";
  constexpr std::string_view kFirstLine = "--- END OF YEAR ";
  if (report.rfind(kFirstLine, 0) != 0) return std::string(kGame);
  std::istringstream rest(report.substr(kFirstLine.size(), report.find('\n') - kFirstLine.size()));
  std::string year;
  rest >> year;
  return std::string(kGame) + ", year " + year;
}

// The print spooler: the report goes to it as one job when it is complete.
class SpoolerPrinter : public Printer {
 public:
  explicit SpoolerPrinter(std::string queue) : queue_(std::move(queue)) {}
  bool Ready() override {
    report_.clear();
    const auto deadline = Clock::now() + kSpoolerTimeLimit;
    std::string queue = queue_;
    if (queue.empty()) {
      std::string output;
      if (!RunCommand({"lpstat", "-d"}, {}, output, deadline)) return false;
      queue = DefaultDestination(output);
      if (!IsQueueName(queue)) return false;
    }
    std::string output;
    return RunCommand({"lpstat", "-a", queue}, {}, output, deadline) &&
           SaysAccepting(output, queue);
  }
  void WriteLine(const std::string& line) override { report_ += line + "\n"; }
  // A job that fails is not noticed, as with any printer that fails while
  // the report is sent.
  void Finish() override {
    if (report_.empty()) return;
    std::vector<std::string> args{"lp"};
    if (!queue_.empty()) args.insert(args.end(), {"-d", queue_});
    args.insert(args.end(), {"-t", JobTitle(report_)});
    std::string output;
    const std::string report = std::exchange(report_, {});
    RunCommand(args, report, output, Clock::now() + kSpoolerTimeLimit);
  }

 private:
  std::string queue_;
  std::string report_;
};

// Paths in /dev are never created as files, even while the device is absent.
bool IsDevicePath(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode)) return true;
  return path.rfind("/dev/", 0) == 0;
}

}  // namespace

std::unique_ptr<Printer> MakePrinter(const std::optional<std::string>& destination) {
  if (!destination) return std::make_unique<NoPrinter>();
  const std::string& where = *destination;
  if (where == "lp") return std::make_unique<SpoolerPrinter>("");
  if (where.rfind("lp:", 0) == 0) {
    const std::string queue = where.substr(3);
    if (!IsQueueName(queue))
      throw std::invalid_argument("bad print queue name '" + queue +
                                  "' for --printer (letters, digits, '_', '.', '@' and '-', "
                                  "not beginning with '-')");
    return std::make_unique<SpoolerPrinter>(queue);
  }
  if (IsDevicePath(where)) return std::make_unique<DevicePrinter>(where);
  return std::make_unique<FilePrinter>(where);
}

}  // namespace platform
