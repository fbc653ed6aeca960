// A platform that records the game played on another: every key, Ctrl+C,
// printer question and time of day the game takes from the platform it
// wraps is written, and handed over only once it is written, so that a
// crash loses at most the key in flight. Waiting passes straight through, so
// recording costs nothing while the game waits.
#pragma once

#include <functional>
#include <string_view>

#include "recording/recording_file.hpp"

namespace platform {

// Takes one finished line (with its end of line) and writes it, so that a
// crash of the program cannot lose it; durable (the check lines): so that a
// power cut cannot either. False when it could not be written: the recorder
// then writes nothing more, and what it wrote stays a recording that replays.
using LineSink = std::function<bool(std::string_view line, bool durable)>;
// The time keys are stamped with.
using Clock = std::function<Millis()>;

class RecordingPlatform : public Platform {
 public:
  // Writes the header at once.
  RecordingPlatform(Platform& inner, const RecordingHeader& header, LineSink sink, Clock clock);

  std::optional<Key> PollKey() override;
  bool WaitForKey(std::optional<Millis> limit) override { return inner_.WaitForKey(limit); }
  bool WaitForNewKey(Millis limit) override { return inner_.WaitForNewKey(limit); }
  void Present(const Frame& frame) override { inner_.Present(frame); }
  void Flush() override { inner_.Flush(); }
  void Beep() override { inner_.Beep(); }
  void Delay(Millis duration) override { inner_.Delay(duration); }
  bool TakeInterrupt() override;
  Printer& printer() override { return printer_; }
  uint32_t SecondsSinceMidnight() override;
  WindowSize Window() override { return inner_.Window(); }
  void DescribeDrawing(int firstRow, int lastRow,
                       const std::vector<std::string>& description) override {
    inner_.DescribeDrawing(firstRow, lastRow, description);
  }

  // A check: the start of a game, a year's close or the program's end.
  void Check(RecordKind kind, const CheckPoint& point);
  // True once a line could not be written; nothing is written after it.
  bool failed() const { return failed_; }

 private:
  class RecordingPrinter : public Printer {
   public:
    explicit RecordingPrinter(RecordingPlatform& owner) : owner_(owner) {}
    bool Ready() override;
    void WriteLine(const std::string& line) override { owner_.inner_.printer().WriteLine(line); }
    void Finish() override { owner_.inner_.printer().Finish(); }

   private:
    RecordingPlatform& owner_;
  };

  void Write(const Record& record, bool durable = false);
  // A key or an interrupt: stamped with the time since the previous one.
  void WriteInput(Record record);

  Platform& inner_;
  LineSink sink_;
  Clock clock_;
  RecordingLines lines_;
  RecordingPrinter printer_{*this};
  Millis lastInput_{0};
  uint32_t emptyPolls_ = 0;
  uint32_t emptyChecks_ = 0;
  bool failed_ = false;
};

}  // namespace platform
