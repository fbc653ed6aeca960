// A platform that tells the player of a file the program could not write
// (the recording, the history) on the screen itself, while the game is
// played, not only on standard error after it: the bottom row shows the
// notice until the next key. Everything else passes straight through, and
// the game never sees the notice: it cannot change what is drawn at random,
// recorded, saved or printed.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace app {

class NoticePlatform : public platform::Platform {
 public:
  explicit NoticePlatform(platform::Platform& inner) : inner_(inner) {}

  // Shows the text (cut to the row) from the next frame on, with a bell.
  void Post(std::string text);

  std::optional<platform::Key> PollKey() override;
  bool WaitForKey(std::optional<platform::Millis> limit) override {
    return inner_.WaitForKey(limit);
  }
  bool WaitForNewKey(platform::Millis limit) override { return inner_.WaitForNewKey(limit); }
  void Present(const platform::Frame& frame) override;
  void Flush() override { inner_.Flush(); }
  void DescribeDrawing(int firstRow, int lastRow,
                       const std::vector<std::string>& description) override {
    inner_.DescribeDrawing(firstRow, lastRow, description);
  }
  void Beep() override { inner_.Beep(); }
  void Delay(platform::Millis duration) override { inner_.Delay(duration); }
  bool TakeInterrupt() override { return inner_.TakeInterrupt(); }
  platform::Printer& printer() override { return inner_.printer(); }
  uint32_t SecondsSinceMidnight() override { return inner_.SecondsSinceMidnight(); }
  platform::WindowSize Window() override { return inner_.Window(); }

 private:
  platform::Platform& inner_;
  std::string notice_;
  bool shownOnce_ = false;
  platform::Frame shown_;
};

}  // namespace app
