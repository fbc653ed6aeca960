#include "recording/replay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

constexpr double kFastest = 64;  // beyond it: as fast as possible
constexpr double kSlowest = 0.125;
constexpr Millis kStatusShown{2000};
constexpr uint8_t kEscape = 27;
// The status row: black on cyan, unlike any row of the game.
constexpr uint8_t kStatusFg = 0;
constexpr uint8_t kStatusBg = 3;
// As fast as possible, the viewer's keys are looked for once in so many
// waits of the game: a look costs the terminal a system call, and the game
// waits hundreds of times a year (64 waits pass in well under a millisecond).
constexpr int kWaitsPerLook = 64;

std::string SpeedText(double speed) {
  if (speed == 0) return "as fast as possible";
  char text[32];
  std::snprintf(text, sizeof text, "x%g", speed);
  return text;
}

}  // namespace

ReplayPlatform::ReplayPlatform(Platform& live, Recording recording, double speed, Clock clock)
    : live_(live),
      recording_(std::move(recording)),
      clock_(std::move(clock)),
      speed_(speed),
      lastReal_(clock_()) {
  FindNextInput();
}

const Record* ReplayPlatform::NextInput() const {
  return nextInput_ < recording_.records.size() ? &recording_.records[nextInput_] : nullptr;
}

void ReplayPlatform::FindNextInput() {
  nextInput_ = next_;
  while (nextInput_ < recording_.records.size() && !IsInput(recording_.records[nextInput_].kind))
    ++nextInput_;
  looked_ = NextInput() ? NextInput()->looked : 0;
}

void ReplayPlatform::Deliver() {
  lastInputAt_ += NextInput()->gap.count();
  // The gap to the next input counts from this one, however late or early it came.
  recordedNow_ = static_cast<double>(lastInputAt_);
  ++next_;
  FindNextInput();
}

void ReplayPlatform::HandOver() {
  // A Ctrl+C of the viewer's is not the player's.
  while (live_.TakeInterrupt()) {
  }
  Sync();
  handedOver_ = true;
  Restart();
  paused_ = false;
  ShowStatus(recording_.cutShort
                 ? "End of the recording (its last line was cut short): you play on."
                 : "End of the recording: you play on from here.");
  // It stays up until the player's first key.
  statusUntil_ = Millis::max();
}

void ReplayPlatform::Diverge(const std::string& reason) const {
  throw ReplayEnded{reason, true};
}

std::string ReplayPlatform::Describe(const Record& record) const {
  switch (record.kind) {
    case RecordKind::kKey:
      return "took a key";
    case RecordKind::kInterrupt:
      return "took a Ctrl+C";
    case RecordKind::kPrinter:
      return "asked whether the printer was ready";
    case RecordKind::kClock:
      return "asked for the time of day";
    case RecordKind::kBegin:
      return "began a game in year " + std::to_string(record.point.year);
    case RecordKind::kYear:
      return "closed year " + std::to_string(record.point.year);
    case RecordKind::kEnd:
      return "ended in year " + std::to_string(record.point.year);
  }
  return {};
}

const Record* ReplayPlatform::Take(RecordKind kind, const char* asked) {
  if (handedOver_) return nullptr;
  if (Exhausted()) {
    HandOver();
    return nullptr;
  }
  const Record& record = recording_.records[next_];
  if (record.kind != kind)
    Diverge(std::string("the replayed game ") + asked + " where the recorded game " +
            Describe(record));
  ++next_;
  return &record;
}

std::optional<Key> ReplayPlatform::PollKey() {
  if (!handedOver_ && Exhausted()) HandOver();
  if (handedOver_) {
    std::optional<Key> key = live_.PollKey();
    if (key && statusUntil_ == Millis::max()) {
      status_.clear();
      statusUntil_ = Millis(0);
    }
    return key;
  }
  const Record* input = NextInput();
  if (input == nullptr || input->kind != RecordKind::kKey) return std::nullopt;
  if (looked_ > 0) {
    --looked_;
    return std::nullopt;
  }
  if (next_ != nextInput_) return std::nullopt;
  const Key key = input->key;
  Deliver();
  return key;
}

bool ReplayPlatform::TakeInterrupt() {
  if (!handedOver_ && Exhausted()) HandOver();
  if (handedOver_) return live_.TakeInterrupt();
  // The viewer's Ctrl+C does not reach the replayed game: the viewer's keys
  // are taken (and a Ctrl+C among them dropped) at the waits.
  const Record* input = NextInput();
  if (input == nullptr || input->kind != RecordKind::kInterrupt) return false;
  if (looked_ > 0) {
    --looked_;
    return false;
  }
  if (next_ != nextInput_) return false;
  Deliver();
  return true;
}

bool ReplayPlatform::WaitForKey(std::optional<Millis> limit) {
  if (!handedOver_ && Exhausted()) HandOver();
  if (handedOver_) return live_.WaitForKey(limit);
  if (next_ != nextInput_)
    Diverge("the replayed game waits for a key where the recorded game " +
            Describe(recording_.records[next_]));
  // The game waits only after looking in vain, and looks again after every
  // wait until the key comes: whatever empty looks remain fall in this wait.
  looked_ = 0;
  return WaitUntilDue(limit);
}

bool ReplayPlatform::WaitForNewKey(Millis limit) {
  if (handedOver_) return live_.WaitForNewKey(limit);
  if (speed_ == 0) {
    HandleViewerKeys();
    HoldWhilePaused();
    return false;
  }
  const auto real =
      Millis(static_cast<long long>(std::ceil(static_cast<double>(limit.count()) / speed_)));
  const bool due = WaitUntilDue(real);
  return due && NextInput() != nullptr && NextInput()->kind == RecordKind::kKey && looked_ == 0;
}

void ReplayPlatform::Delay(Millis duration) {
  if (handedOver_) return live_.Delay(duration);
  HandleViewerKeys();
  HoldWhilePaused();
  if (speed_ == 0) return;
  live_.Delay(Millis(static_cast<long long>(static_cast<double>(duration.count()) / speed_)));
}

void ReplayPlatform::Present(const Frame& frame) {
  last_ = &frame;
  if (!status_.empty() && clock_() >= statusUntil_ && !paused_) status_.clear();
  if (status_.empty()) return live_.Present(frame);
  shown_ = frame;
  for (int column = 1; column <= kColumns; ++column) {
    const size_t i = static_cast<size_t>(column - 1);
    shown_.at(kRows, column) =
        Cell{static_cast<uint8_t>(i < status_.size() ? status_[i] : ' '), kStatusFg, kStatusBg};
  }
  live_.Present(shown_);
}

void ReplayPlatform::PresentLast() {
  if (last_ != nullptr) Present(*last_);
}

void ReplayPlatform::Beep() {
  if (handedOver_ || speed_ != 0) live_.Beep();
}

uint32_t ReplayPlatform::SecondsSinceMidnight() {
  if (const Record* record = Take(RecordKind::kClock, "asks for the time of day"))
    return record->seconds;
  return live_.SecondsSinceMidnight();
}

bool ReplayPlatform::ReplayPrinter::Ready() {
  if (const Record* record =
          owner_.Take(RecordKind::kPrinter, "asks whether the printer is ready")) {
    // The game goes on as recorded; the report goes where the player's own
    // printer puts it (a file printer opens its file here).
    if (record->ready) owner_.live_.printer().Ready();
    return record->ready;
  }
  return owner_.live_.printer().Ready();
}

void ReplayPlatform::Check(RecordKind kind, const CheckPoint& point) {
  const char* asked = kind == RecordKind::kBegin  ? "begins a game"
                      : kind == RecordKind::kYear ? "closes a year"
                                                  : "ends";
  // A game that showed the land chart after its end took keys there.
  if (kind == RecordKind::kEnd && !handedOver_ && !Exhausted() &&
      recording_.records[next_].kind == RecordKind::kKey)
    Diverge(
        "the replayed game ends where the recorded game took a key (a game recorded with the "
        "land chart after its end replays with --end-chart)");
  const Record* record = Take(kind, asked);
  if (record == nullptr) return;
  const CheckPoint& recorded = record->point;
  if (recorded.year != point.year)
    Diverge(std::string("the replayed game ") + asked + " in year " + std::to_string(point.year) +
            " where the recorded game " + Describe(*record));
  if (recorded.draws != point.draws)
    Diverge("the replayed game has made " + std::to_string(point.draws) +
            " random draws, the recorded game " + std::to_string(recorded.draws));
  if (recorded.checksum == point.checksum) return;
  if (kind != RecordKind::kBegin)
    Diverge("the country table or the game state is not the recorded one");
  Diverge(point.year == 0 ? "the new game is not the recorded one"
                          : "the restored game is not the recorded one (IHGAME.DAT differs)");
}

Millis ReplayPlatform::Timeline() {
  Sync();
  return Millis(static_cast<long long>(recordedNow_));
}

// As fast as possible (or paused) the recording's clock stands still and the
// real one is not read: every change of the rate reads it again (Restart).
void ReplayPlatform::Sync() {
  const double rate = handedOver_ ? 1 : (paused_ ? 0 : speed_);
  if (rate == 0) return;
  const Millis now = clock_();
  recordedNow_ += static_cast<double>((now - lastReal_).count()) * rate;
  lastReal_ = now;
}

void ReplayPlatform::Restart() {
  lastReal_ = clock_();
}

bool ReplayPlatform::WaitUntilDue(std::optional<Millis> limit) {
  const Millis start = clock_();
  for (;;) {
    HandleViewerKeys();
    HoldWhilePaused();
    Sync();
    const Record* input = NextInput();
    if (speed_ == 0 || (input == nullptr && !limit)) return true;
    const Millis now = clock_();
    double wait = limit ? static_cast<double>(limit->count()) : 0;
    if (input != nullptr) {
      const double dueAt = static_cast<double>(lastInputAt_ + input->gap.count());
      if (recordedNow_ >= dueAt) return true;
      wait = (dueAt - recordedNow_) / speed_;
    }
    if (limit) {
      const Millis left = *limit - (now - start);
      if (left <= Millis(0)) return false;
      wait = std::min(wait, static_cast<double>(left.count()));
    }
    if (!status_.empty() && !paused_) {
      if (now >= statusUntil_) {
        PresentLast();
        continue;
      }
      wait = std::min(wait, static_cast<double>((statusUntil_ - now).count()));
    }
    live_.WaitForKey(Millis(static_cast<long long>(std::ceil(wait))));
  }
}

void ReplayPlatform::HandleViewerKeys() {
  if (speed_ == 0 && !paused_ && ++waitsSinceLook_ < kWaitsPerLook) return;
  waitsSinceLook_ = 0;
  while (live_.TakeInterrupt()) {
  }
  while (const std::optional<Key> key = live_.PollKey()) {
    if (key->scan != 0) continue;
    switch (key->code) {
      case ' ':
        Sync();
        paused_ = !paused_;
        Restart();
        ShowSpeed();
        break;
      case '+':
      case '-':
        ChangeSpeed(key->code == '+');
        break;
      case kEscape:
      case 'q':
      case 'Q':
        throw ReplayEnded{"", false};
      default:
        break;
    }
  }
}

void ReplayPlatform::HoldWhilePaused() {
  while (paused_) {
    live_.WaitForKey(std::nullopt);
    HandleViewerKeys();
  }
}

void ReplayPlatform::ChangeSpeed(bool faster) {
  Sync();
  if (faster) {
    speed_ = speed_ == 0 || speed_ * 2 > kFastest ? 0 : speed_ * 2;
  } else {
    speed_ = speed_ == 0 ? kFastest : std::max(kSlowest, speed_ / 2);
  }
  Restart();
  ShowSpeed();
}

// While paused, the row keeps saying how to go on.
void ReplayPlatform::ShowSpeed() {
  ShowStatus(paused_ ? "Replay paused (" + SpeedText(speed_) +
                           "): <Space> goes on, <+> faster, <-> slower, <Q> stops."
                     : "Replay " + SpeedText(speed_));
}

void ReplayPlatform::ShowStatus(std::string text) {
  if (silent_) return;
  status_ = std::move(text);
  statusUntil_ = clock_() + kStatusShown;
  PresentLast();
}

}  // namespace platform
