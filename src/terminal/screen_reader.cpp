// The screen-reader backend. The keyboard is read as the terminal backend
// reads it (raw bytes through the same decoder, the same signal handling);
// the output is the transcript of each presented frame.
#include "terminal/screen_reader.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <ctime>
#include <deque>
#include <stdexcept>

#include "terminal/terminal.hpp"
#include "terminal/terminal_keys.hpp"
#include "terminal/terminal_signals.hpp"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// An Esc byte may be the Esc key or the start of a longer sequence; ReadInput gives an unfinished
// one this long after the latest bytes, and Pump then expires it.
constexpr Millis kEscapeWait{40};

// Claimed with exchange in the constructor. A constructor that throws runs no destructor, so each
// failure after the claim clears the flag by hand.
std::atomic<bool> g_readerExists{false};

template <std::size_t N>
bool IsOneOf(const Key& key, const Key (&keys)[N]) {
  return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// The number of bytes of the UTF-8 prefix that a and b share, ending on a
// character boundary.
std::size_t SharedPrefix(const std::string& a, const std::string& b) {
  // Stepping back keeps a character whole: for C3 A9 against C3 A8 the bytes agree up to n = 1,
  // but a[1] is a continuation byte, so the result is 0 and the entire character is retyped.
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  while (n > 0 && n < a.size() && (static_cast<unsigned char>(a[n]) & 0xC0) == 0x80) --n;
  return n;
}

std::size_t Characters(const std::string& text, std::size_t from) {
  // Counts the bytes that are not UTF-8 continuation bytes, so from must lie on a character
  // boundary, as SharedPrefix returns it.
  std::size_t count = 0;
  for (std::size_t i = from; i < text.size(); ++i)
    count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return count;
}

int PollTimeout(Clock::duration left) {
  // A negative timeout would make poll wait for ever, so a deadline already past gives 0. Rounding
  // up turns 0.3 ms into 1; rounding down would give 0 and spin until the deadline.
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<Millis>(left).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

std::string LineWriter::EndLine() {
  if (!onPromptLine_) return {};
  onPromptLine_ = false;
  return "\n";
}

std::string LineWriter::Edit(const std::string& typed) {
  // Needs the cursor right after shownTyped_ on an open prompt line. Going from "120" to "15"
  // keeps "1", rubs out two characters and writes "5".
  const std::size_t kept = SharedPrefix(shownTyped_, typed);
  const std::size_t erased = Characters(shownTyped_, kept);
  std::string bytes;
  for (std::size_t i = 0; i < erased; ++i) bytes += "\b \b";
  bytes += typed.substr(kept);
  shownTyped_ = typed;
  return bytes;
}

std::string LineWriter::SayPrompt(const SpokenPrompt& prompt) {
  std::string bytes = EndLine();
  // With nothing to show, the line stays closed and shownTyped_ keeps its old text; that does no
  // harm, because Edit runs only on an open line and SayPrompt sets the text before opening one.
  if (prompt.label.empty() && prompt.typed.empty()) return bytes;
  bytes += prompt.label + prompt.typed;
  shownTyped_ = prompt.typed;
  onPromptLine_ = true;
  return bytes;
}

std::string LineWriter::Update(const TranscriptUpdate& update, const SpokenPrompt& prompt) {
  std::string bytes;
  // New lines close the prompt line first, or they would run on from the typed text. A change of
  // typed text that comes with them then finds no open line, so the whole prompt is said again
  // instead of edited.
  if (!update.lines.empty()) {
    bytes += EndLine();
    for (const std::string& line : update.lines) bytes += line + "\n";
  }
  if (update.prompt) {
    bytes += SayPrompt(*update.prompt);
  } else if (update.typedChanged) {
    bytes += onPromptLine_ ? Edit(prompt.typed) : SayPrompt(prompt);
  }
  return bytes;
}

std::string LineWriter::ReadAll(const std::vector<std::string>& lines, const SpokenPrompt& prompt) {
  std::string bytes = EndLine();
  for (const std::string& line : lines) bytes += line + "\n";
  return bytes + SayPrompt(prompt);
}

std::string LineWriter::Finish() {
  return EndLine();
}

std::optional<std::string> ScreenReaderProblem() {
  if (!isatty(STDIN_FILENO)) return "standard input must be a terminal to play";
  return std::nullopt;
}

namespace {

class ScreenReaderPlatform final : public Platform {
 public:
  explicit ScreenReaderPlatform(Printer& printer);
  ~ScreenReaderPlatform() override;
  ScreenReaderPlatform(const ScreenReaderPlatform&) = delete;
  ScreenReaderPlatform& operator=(const ScreenReaderPlatform&) = delete;

  std::optional<Key> PollKey() override;
  bool WaitForKey(std::optional<Millis> limit) override;
  bool WaitForNewKey(Millis limit) override;
  void Present(const Frame& frame) override;
  void Beep() override { Send("\a"); }
  void Delay(Millis duration) override;
  bool TakeInterrupt() override;
  Printer& printer() override { return printer_; }
  uint32_t SecondsSinceMidnight() override;
  void DescribeDrawing(int firstRow, int lastRow,
                       const std::vector<std::string>& description) override {
    transcript_.Describe(firstRow, lastRow, description);
  }

 private:
  void EnterKeyMode();
  void Pump(std::optional<Clock::time_point> deadline);
  void ReadInput(short events);
  void TakeKeys();
  void HandleSignals();
  void Stop();
  void Send(const std::string& bytes);

  Printer& printer_;
  termios shellModes_{};
  KeyDecoder decoder_;
  std::deque<Key> keys_;
  // Only grows, unlike the size of keys_, so WaitForNewKey can tell a new arrival from keys that
  // were already waiting.
  uint64_t keysQueued_ = 0;
  Clock::time_point escapeDeadline_{};
  int interrupts_ = 0;
  bool inputClosed_ = false;
  bool outputClosed_ = false;
  Transcript transcript_;
  LineWriter writer_;
};

ScreenReaderPlatform::ScreenReaderPlatform(Printer& printer) : printer_(printer) {
  if (auto problem = ScreenReaderProblem()) throw std::runtime_error(*problem);
  if (g_readerExists.exchange(true)) throw std::logic_error("a terminal backend exists already");
  if (tcgetattr(STDIN_FILENO, &shellModes_) != 0) {
    g_readerExists = false;
    throw std::runtime_error("the terminal's modes cannot be read");
  }
  try {
    TakeOverSignals();
  } catch (...) {
    g_readerExists = false;
    throw;
  }
  SaveRestoreSequences(&shellModes_);
  EnterKeyMode();
}

// Every key as it is pressed, nothing echoed, Ctrl+C a byte; the output is
// left as it was, so that a line feed still starts a new line.
void ScreenReaderPlatform::EnterKeyMode() {
  // Starts from the saved shell modes, not the current ones, so the call after a stop gives the
  // same result as the first. Without ICRNL, Enter arrives as a carriage return, distinct from
  // Ctrl+J.
  termios modes = shellModes_;
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  MarkTerminalActive();
}

ScreenReaderPlatform::~ScreenReaderPlatform() {
  // The open prompt line is ended first so that the shell's own prompt starts on a fresh line; the
  // signals are given back only after the modes are restored.
  Send(writer_.Finish());
  RestoreTerminal();
  tcsetattr(STDIN_FILENO, TCSANOW, &shellModes_);
  GiveBackSignals();
  g_readerExists = false;
}

void ScreenReaderPlatform::Send(const std::string& bytes) {
  std::size_t sent = 0;
  // A short write continues from the first unsent byte. After a lasting error this and later calls
  // send nothing and report nothing.
  while (!outputClosed_ && sent < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      // Whoever listened has gone; the keys still decide what happens.
      outputClosed_ = true;
    }
  }
}

void ScreenReaderPlatform::Present(const Frame& frame) {
  HandleSignals();
  const TranscriptUpdate update = transcript_.Update(frame);
  if (!update.Empty()) Send(writer_.Update(update, transcript_.Prompt()));
}

std::optional<Key> ScreenReaderPlatform::PollKey() {
  Pump(Clock::now());
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool ScreenReaderPlatform::WaitForKey(std::optional<Millis> limit) {
  std::optional<Clock::time_point> deadline;
  if (limit) deadline = Clock::now() + *limit;
  // The order of the tests matters: queued keys are still handed out after an interrupt or the end
  // of input, and InputClosed is thrown only once none is left. A limit of zero looks at the queue
  // without reading.
  while (true) {
    if (!keys_.empty()) return true;
    if (interrupts_ > 0) return false;
    if (deadline && Clock::now() >= *deadline) return false;
    if (inputClosed_) throw InputClosed{};
    Pump(deadline);
  }
}

bool ScreenReaderPlatform::WaitForNewKey(Millis limit) {
  const auto deadline = Clock::now() + limit;
  // Takes in waiting input before counting, so that keys typed earlier are not mistaken for new
  // ones. The reading keys never raise the count and so do not end the wait.
  Pump(Clock::now());
  const uint64_t before = keysQueued_;
  const int interruptsBefore = interrupts_;
  while (true) {
    if (keysQueued_ > before && !keys_.empty()) return true;
    if (interrupts_ > interruptsBefore) return false;
    if (Clock::now() >= deadline) return false;
    if (inputClosed_) throw InputClosed{};
    Pump(deadline);
  }
}

void ScreenReaderPlatform::Delay(Millis duration) {
  // Keys pressed meanwhile are queued, not lost, and the reading keys are answered during the
  // delay.
  const auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline) Pump(deadline);
}

bool ScreenReaderPlatform::TakeInterrupt() {
  Pump(Clock::now());
  if (interrupts_ == 0) return false;
  --interrupts_;
  return true;
}

uint32_t ScreenReaderPlatform::SecondsSinceMidnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

void ScreenReaderPlatform::Pump(std::optional<Clock::time_point> deadline) {
  HandleSignals();
  std::optional<Clock::time_point> wake = deadline;
  // The earlier time wins: with 500 ms left for the caller and 40 ms for an Esc, poll wakes after
  // 40. With neither, the timeout is -1 and only input or a signal ends the wait.
  if (decoder_.Pending() && (!wake || escapeDeadline_ < *wake)) wake = escapeDeadline_;
  const int timeout = wake ? PollTimeout(*wake - Clock::now()) : -1;
  // poll skips a descriptor of -1. A closed input left in the set would be reported ready each
  // time, and Delay would spin instead of sleeping.
  pollfd fds[2] = {{inputClosed_ ? -1 : STDIN_FILENO, POLLIN, 0},
                   {SignalWakeDescriptor(), POLLIN, 0}};
  const int ready = poll(fds, 2, timeout);
  // An interrupted poll is no failure: the signal that caused it is dealt with by HandleSignals
  // below.
  if (ready < 0 && errno != EINTR) {
    inputClosed_ = true;
    throw InputClosed{};
  }
  if (ready > 0) {
    // Drained before the flags are examined, so a signal that arrives in between still wakes the
    // next poll.
    if (fds[1].revents != 0) DrainSignalWake();
    if (fds[0].revents != 0) ReadInput(fds[0].revents);
  }
  if (decoder_.Pending() && Clock::now() >= escapeDeadline_) decoder_.Expire();
  TakeKeys();
  HandleSignals();
}

void ScreenReaderPlatform::ReadInput(short events) {
  if ((events & POLLNVAL) == 0) {
    uint8_t buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buffer[i]);
      if (decoder_.Pending()) escapeDeadline_ = Clock::now() + kEscapeWait;
      return;
    }
    const bool retry = n < 0 && (errno == EINTR || errno == EAGAIN);
    if (retry && (events & (POLLHUP | POLLERR)) == 0) return;
  }
  // End of file, hang-up or a read error. The rest of a sequence cannot come now, so a pending Esc
  // is settled at once; keys already queued stay available.
  inputClosed_ = true;
  if (decoder_.Pending()) decoder_.Expire();
}

// The reading keys are answered here and go no further; Ctrl+L, which asks
// the terminal to draw everything again, reads everything again.
void ScreenReaderPlatform::TakeKeys() {
  interrupts_ += decoder_.TakeInterrupts();
  // Requests are gathered and answered once after the loop, so several in one batch read the
  // screen a single time.
  bool readAll = decoder_.TakeRedrawRequests() > 0;
  while (const std::optional<Key> key = decoder_.Take()) {
    if (IsOneOf(*key, kSayPromptKeys)) {
      Send(writer_.SayPrompt(transcript_.Prompt()));
    } else if (IsOneOf(*key, kReadScreenKeys)) {
      readAll = true;
    } else {
      keys_.push_back(*key);
      ++keysQueued_;
    }
  }
  if (readAll) Send(writer_.ReadAll(transcript_.WholeScreen(), transcript_.Prompt()));
}

void ScreenReaderPlatform::HandleSignals() {
  // An exit signal throws before any stop or change of modes is attempted.
  ThrowOnExitSignal();
  if (TakeStopRequest()) Stop();
  if (TakeContinued()) EnterKeyMode();
  // Taken only to clear it: plain lines have no layout to redo.
  TakeResized();
}

// A stop sent from outside gives the terminal back to the shell first.
void ScreenReaderPlatform::Stop() {
  tcsetattr(STDIN_FILENO, TCSANOW, &shellModes_);
  struct sigaction ours {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  // Our handler would merely set the flag again, so the default action is put in place for the
  // raise to really stop the process. Execution resumes after raise once the process is continued,
  // and the handler is put back.
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  // Drops the notice of this continuation, since the next line already does what HandleSignals
  // would do for it.
  TakeContinued();
  EnterKeyMode();
}

}  // namespace

std::unique_ptr<Platform> MakeScreenReaderPlatform(Printer& printer) {
  return std::make_unique<ScreenReaderPlatform>(printer);
}

}  // namespace platform
