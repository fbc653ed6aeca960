// A backend for tests and benchmarks: keys come from a script, pauses pass at
// once on a virtual clock, the presented screen and the printed lines can be read.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace platform {

// A printer that keeps what it was sent.
class CapturePrinter : public Printer {
 public:
  bool Ready() override { return ready; }
  void WriteLine(const std::string& line) override { lines.push_back(line); }
  void Finish() override { ++finished; }
  bool ready = true;
  std::vector<std::string> lines;
  int finished = 0;
};

class ScriptedPlatform : public Platform {
 public:
  // Keys typed one after another, each as soon as the game asks; "\r" is Enter.
  void Type(std::string_view text);
  void Press(Key key);
  void Enter() { Press(Key{kEnter}); }
  // A key pressed at a given time of the virtual clock.
  void PressAt(Millis at, Key key);
  // Ctrl+C at this point of the script.
  void Interrupt();
  // Asked for a key whenever the script has run dry; nothing ends the input.
  std::function<std::optional<Key>(const Frame&)> autoResponder;
  // Keeps every presented screen, as 25 rows of text, for a failing test to show.
  bool keepTranscript = false;
  // Most recent presented screens (up to 50) when keepTranscript is on.
  std::deque<std::string> transcript;
  // Called with every presented frame, for tests that compare whole runs.
  std::function<void(const Frame&)> onPresent;

  std::optional<Key> PollKey() override;
  bool WaitForKey(std::optional<Millis> limit) override;
  bool WaitForNewKey(Millis limit) override;
  void Present(const Frame& frame) override;
  void Beep() override { ++beeps; }
  void Delay(Millis duration) override { now += duration; }
  bool TakeInterrupt() override;
  Printer& printer() override { return printerCapture; }
  uint32_t SecondsSinceMidnight() override { return 12345; }

  const Frame& presented() const { return presented_ ? *presented_ : Blank(); }
  size_t pendingKeys() const { return script_.size() - taken_; }

  Millis now{0};
  int beeps = 0;
  long long presents = 0;
  CapturePrinter printerCapture;

 private:
  struct Entry {
    Millis at;
    bool interrupt;
    Key key;
  };
  // The entries from taken_ on are still to come; the vector is emptied, not
  // freed, once all are taken, so a long game of answered prompts does not
  // touch the heap.
  std::vector<Entry> script_;
  size_t taken_ = 0;
  bool ScriptDone() const { return taken_ == script_.size(); }
  const Entry& Next() const { return script_[taken_]; }
  void TakeNext();
  const Frame* presented_ = nullptr;  // the game's own frame, which outlives every wait
  // What is shown before anything was presented: one blank frame for every
  // platform, so that making one (a planner makes many) fills no cells.
  static const Frame& Blank();
};

// The frame's row (1 to 25) as text, code page 437 bytes.
std::string FrameRow(const Frame& frame, int row);

}  // namespace platform
