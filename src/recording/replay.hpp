// A platform that plays a recording back to the game: each recorded key
// and Ctrl+C reaches the game exactly where it reached the recorded game,
// at the recorded pace or a multiple of it, and the game's printer
// questions and times of day get the recorded answers. The checks the game
// passes are compared with the recorded ones; at the first difference the
// replay stops. When the recording runs out before the game ends, the
// platform it wraps takes over and the player plays on.
//
// While the recording plays, the keys pressed on the wrapped platform steer
// the replay: Space pauses and resumes, + and - change the speed, Esc or q
// stop it.
#pragma once

#include <string>

#include "recording/recorder.hpp"
#include "recording/recording_file.hpp"

namespace platform {

// Thrown out of the game when the replay stops: the replayed game went
// another way than the recorded one (the reason says how), or the viewer
// stopped it.
struct ReplayEnded {
  std::string reason;
  bool diverged = false;
};

class ReplayPlatform : public Platform {
 public:
  // speed: 1 is the recorded pace, 2 twice as fast, 0 as fast as possible.
  ReplayPlatform(Platform& live, Recording recording, double speed, Clock clock);

  std::optional<Key> PollKey() override;
  bool WaitForKey(std::optional<Millis> limit) override;
  bool WaitForNewKey(Millis limit) override;
  void Present(const Frame& frame) override;
  void Flush() override { live_.Flush(); }
  void Beep() override;
  void Delay(Millis duration) override;
  bool TakeInterrupt() override;
  Printer& printer() override { return printer_; }
  uint32_t SecondsSinceMidnight() override;
  WindowSize Window() override { return live_.Window(); }
  void DescribeDrawing(int firstRow, int lastRow,
                       const std::vector<std::string>& description) override {
    live_.DescribeDrawing(firstRow, lastRow, description);
  }

  // Compares a check of the game with the recorded one; throws ReplayEnded
  // at a difference.
  void Check(RecordKind kind, const CheckPoint& point);

  const RecordingHeader& header() const { return recording_.header; }
  // True once the player has taken over.
  bool live() const { return handedOver_; }
  // No status row over the game's screen, not even at the hand-over: for a
  // game rebuilt out of sight (a server's), whose players never saw a replay.
  void Silence() { silent_ = true; }
  // Where the game stands on the recording's own clock (after the hand-over
  // the clock goes on in real time), so that a game recorded again keeps
  // the original pace.
  Millis Timeline();

 private:
  class ReplayPrinter : public Printer {
   public:
    explicit ReplayPrinter(ReplayPlatform& owner) : owner_(owner) {}
    bool Ready() override;
    void WriteLine(const std::string& line) override { owner_.live_.printer().WriteLine(line); }
    void Finish() override { owner_.live_.printer().Finish(); }

   private:
    ReplayPlatform& owner_;
  };

  bool Exhausted() const { return next_ >= recording_.records.size(); }
  const Record* NextInput() const;
  void FindNextInput();
  void Deliver();
  // The next record when it is of the kind the game asks for; nullptr when
  // the recording is over (the player has taken over).
  const Record* Take(RecordKind kind, const char* asked);
  void HandOver();
  [[noreturn]] void Diverge(const std::string& reason) const;
  std::string Describe(const Record& record) const;

  // Moves the recording's clock on by the real time passed.
  void Sync();
  // Counts the real time from now on (the rate has changed).
  void Restart();
  // Waits until the next key or Ctrl+C is due, or the real-time limit has
  // passed; true when it is due.
  bool WaitUntilDue(std::optional<Millis> limit);
  void HandleViewerKeys();
  void HoldWhilePaused();
  void ChangeSpeed(bool faster);
  void ShowSpeed();
  void ShowStatus(std::string text);
  void PresentLast();

  Platform& live_;
  Recording recording_;
  Clock clock_;
  ReplayPrinter printer_{*this};
  double speed_;
  bool paused_ = false;
  int waitsSinceLook_ = 0;  // as fast as possible: waits since the viewer's keys were looked for
  bool handedOver_ = false;
  bool silent_ = false;

  size_t next_ = 0;            // the next record of any kind
  size_t nextInput_ = 0;       // the next key or Ctrl+C, at or after next_
  uint32_t looked_ = 0;        // empty looks still to come before it
  long long lastInputAt_ = 0;  // on the recording's clock, in ms
  double recordedNow_ = 0;     // the recording's clock
  Millis lastReal_{0};

  const Frame* last_ = nullptr;  // the game's frame, which outlives every wait
  Frame shown_;                  // the game's frame with the replay's status row
  std::string status_;
  Millis statusUntil_{0};  // real time; paused status stays while paused
};

}  // namespace platform
