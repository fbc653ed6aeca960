// The platform an online game runs on, on the server: its keys come from
// the connected seats, each counted only where that seat may answer (see
// seating.hpp), and its frames go to the seats allowed to see them; the
// others see the waiting screen. The game cannot tell it from a keyboard.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "server/downloads.hpp"
#include "server/seating.hpp"
#include "server/store.hpp"

namespace server {

// A connection, as a game sees it. Its calls never block: they queue.
class Viewer {
 public:
  virtual ~Viewer() = default;
  virtual void SendText(std::string text) = 0;
  virtual void SendFrame(std::string bytes) = 0;
  // Says why and ends the connection.
  virtual void Close(std::string reason) = 0;
};

// Who a connection is in a game.
struct Seated {
  Seat seat;
  std::string hash;  // of its token
  std::string name;  // the country's, for a seat
};

// A key from a connection, before the game has taken it.
struct Typed {
  std::weak_ptr<Viewer> from;
  Seated seated;
  int64_t number = 0;
  platform::Key key;
};

class OnlinePlatform : public platform::Platform {
 public:
  // keptOf: the highest key number stored for a seat (by its token's hash).
  explicit OnlinePlatform(std::function<int64_t(const std::string&)> keptOf)
      : keptOf_(std::move(keptOf)), printer_([this](std::string report) {
          SendDownload({kReportFile, std::move(report)});
        }) {}

  // Any thread.
  void Type(Typed typed);
  // Shows the connection the screen it may see now. A seat or host already
  // connected elsewhere is closed there, and its keys not yet taken dropped
  // (its client sends them again, being told which were kept).
  void Attach(const std::shared_ptr<Viewer>& viewer, const Seated& seated);
  void Detach(const Viewer* viewer);
  void SendToAll(const std::string& text);
  void SendToHosts(const std::string& text);
  // Every player (not the spectators) gets the file, once the game is live:
  // a rebuilt game's replay prints and saves again, for nobody.
  void SendDownload(const Download& download);
  // The saved game's file, looked at whenever the game waits for a key.
  void WatchSavedGame(std::string path) { savedGame_.emplace(std::move(path)); }
  // The next wait ends the game with platform::InputClosed.
  void Stop();
  // A prompt (after the set-up) that no one answers within the limit is
  // answered with Enter, as a player would (a yes-or-no question, which
  // Enter does not answer, with No, and an amount with nought); while the
  // players stay away, the
  // further prompts of that turn get theirs after a short pause. Zero: the
  // game waits for as long as it takes.
  void SetTurnLimit(std::chrono::milliseconds limit);
  // True once the game waits for its first key from a player (a rebuilt
  // game has then replayed its stored keys).
  bool WaitForLive(std::chrono::milliseconds limit);
  // For a game rebuilt from its recording: its replay waits with limits
  // between the keys it replays, so only a wait for a player's answer makes
  // it live (else players' keys would be taken mid-replay).
  void LiveAtFirstPrompt() { liveAtFirstPrompt_ = true; }

  // The game's thread.
  void SetMoment(Moment moment);
  // The key the game took last, until its line is stored (then it is
  // acknowledged to the connection that typed it).
  std::optional<Typed>& handed() { return handed_; }
  // Acknowledges the stored key to its connection.
  void KeyStored(const Typed& typed);

  std::optional<platform::Key> PollKey() override;
  bool WaitForKey(std::optional<platform::Millis> limit) override;
  bool WaitForNewKey(platform::Millis limit) override;
  void Present(const platform::Frame& frame) override;
  void Beep() override {}
  void Delay(platform::Millis duration) override;
  bool TakeInterrupt() override { return false; }
  platform::Printer& printer() override { return printer_; }
  uint32_t SecondsSinceMidnight() override;

 private:
  struct Watcher {
    std::weak_ptr<Viewer> viewer;
    Seated seated;
    std::string waiting;  // the waiting screen last sent, during a turn it may not see
  };
  // Under the lock: refuses the queued keys that do not count now; true
  // when one that counts is first in the queue.
  bool SortInbox();
  // Under the lock: how long the open prompt may wait for a player, and
  // the key the limit then presses.
  struct LimitStep {
    std::chrono::milliseconds wait;
    platform::Key key;
  };
  LimitStep NextLimitStep() const;
  // Under the lock: the turn limit has run out at the open prompt.
  bool LimitRunOut(std::chrono::steady_clock::time_point now) const;
  // Under the lock: when the open prompt's wait next changes what the
  // waiting screen says, or its limit runs out.
  std::chrono::steady_clock::time_point NextChange(std::chrono::steady_clock::time_point now) const;
  void RefreshWaiting();
  // Under the lock: the keys of connections that have gone.
  void DropKeysOfGone();
  void ShowTo(Watcher& watcher);
  WaitingFacts Facts() const;
  // Tells the players who may answer that the game waits for a key.
  void TellPrompt();
  std::string Prompt() const;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Typed> inbox_;
  std::vector<Watcher> watchers_;
  platform::Frame frame_;
  Moment moment_;
  bool stopped_ = false;
  bool live_ = false;
  bool liveAtFirstPrompt_ = false;
  bool prompted_ = false;  // told the players of this wait
  std::chrono::steady_clock::time_point promptedAt_ = std::chrono::steady_clock::now();
  std::chrono::milliseconds turnLimit_{0};
  bool defaultDue_ = false;  // the next key is the limit's Enter
  bool lapsed_ = false;      // the limit ran out in this moment and no player has typed since
  std::optional<platform::Frame> lapsedFrame_;  // the screen the limit's last key answered
  platform::Key lastLimitKey_;
  uint64_t typedCount_ = 0;
  std::optional<Typed> handed_;
  std::function<int64_t(const std::string&)> keptOf_;
  std::map<std::string, int64_t> kept_;  // the highest stored key number of each seat
  DownloadPrinter printer_;
  std::optional<SavedGameWatch> savedGame_;
};

}  // namespace server
