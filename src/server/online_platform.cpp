/*
 * Carries a game's input and output over several connections. Connection threads queue keys under
 * mutex_ and signal changed_; the game's thread sleeps on that signal in WaitForKey, which makes
 * the game live, and then takes one key with PollKey. The taken key stays in handed_ until
 * KeyStored records its number and acknowledges it. The moment given to SetMoment decides whose
 * keys count and who sees the frame from Present; the other watchers get a waiting screen. When a
 * prompt stays open past the turn limit, the wait ends as if a key had come and PollKey makes one
 * up.
 */
#include "server/online_platform.hpp"

#include <algorithm>
#include <ctime>
#include <thread>

#include "persistence/persistence.hpp"
#include "server/messages.hpp"

namespace server {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMinute = std::chrono::minutes(1);
// Once a turn's player has let the limit run out, the turn's further
// prompts are answered after this pause: the others see it move on without
// waiting the whole limit at every page of a report nobody reads.
constexpr auto kLapsedPause = std::chrono::seconds(2);

// In the other phases a prompt stays open for as long as it takes, whatever limit is set.
bool LimitApplies(Phase phase) {
  return phase == Phase::kPublic || phase == Phase::kTurn || phase == Phase::kMenu;
}

}  // namespace

// typedCount_ goes up for keys that are later refused too: WaitForNewKey compares it to tell a new
// arrival from keys that were already queued.
void OnlinePlatform::Type(Typed typed) {
  {
    const std::lock_guard lock(mutex_);
    inbox_.push_back(std::move(typed));
    ++typedCount_;
  }
  changed_.notify_all();
}

void OnlinePlatform::Attach(const std::shared_ptr<Viewer>& viewer, const Seated& seated) {
  const std::lock_guard lock(mutex_);
  std::erase_if(watchers_, [&seated](const Watcher& w) {
    const auto other = w.viewer.lock();
    if (other && seated.seat.role != Role::kSpectator && w.seated.hash == seated.hash)
      other->Close("this seat was opened on another device");
    return !other || w.seated.hash == seated.hash;
  });
  // Must follow the erase above, since a key counts as gone when its connection is no longer among
  // the watchers.
  DropKeysOfGone();
  // The remembered waiting screen starts empty, so ShowTo sends this connection its first one.
  watchers_.push_back({viewer, seated, {}});
  ShowTo(watchers_.back());
  RefreshWaiting();  // the others see who is connected
  // TellPrompt speaks once per wait, so a connection that joins in the middle of one is told here.
  if (prompted_ && MayPress(moment_, seated.seat, {platform::kEnter, 0}))
    viewer->SendText(Prompt());
}

void OnlinePlatform::Detach(const Viewer* viewer) {
  const std::lock_guard lock(mutex_);
  // Compared by connection and not by seat: if the seat has since been opened elsewhere, the late
  // end of the old connection leaves the new one in place.
  std::erase_if(watchers_, [viewer](const Watcher& w) {
    const auto shared = w.viewer.lock();
    return !shared || shared.get() == viewer;
  });
  DropKeysOfGone();
  RefreshWaiting();
}

void OnlinePlatform::DropKeysOfGone() {
  std::erase_if(inbox_, [this](const Typed& typed) {
    const auto from = typed.from.lock();
    return !from || std::none_of(watchers_.begin(), watchers_.end(),
                                 [&](const Watcher& w) { return w.viewer.lock() == from; });
  });
}

void OnlinePlatform::SendToAll(const std::string& text) {
  const std::lock_guard lock(mutex_);
  for (Watcher& w : watchers_)
    if (const auto viewer = w.viewer.lock()) viewer->SendText(text);
}

void OnlinePlatform::SendToHosts(const std::string& text) {
  const std::lock_guard lock(mutex_);
  for (Watcher& w : watchers_)
    if (const auto viewer = w.viewer.lock(); viewer && w.seated.seat.role == Role::kHost)
      viewer->SendText(text);
}

void OnlinePlatform::SendDownload(const Download& download) {
  const std::lock_guard lock(mutex_);
  // A file made before the game is live is dropped, not kept for later. This method takes mutex_
  // itself, so a caller must not hold it.
  if (!live_) return;
  const std::string message = EncodeDownload(download);
  for (Watcher& w : watchers_)
    if (const auto viewer = w.viewer.lock(); viewer && w.seated.seat.role != Role::kSpectator)
      viewer->SendFrame(message);
}

void OnlinePlatform::Stop() {
  {
    // Set under the lock, so that a waiting thread cannot miss it between testing its condition
    // and falling asleep.
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

void OnlinePlatform::SetTurnLimit(std::chrono::milliseconds limit) {
  const std::lock_guard lock(mutex_);
  turnLimit_ = limit;
}

bool OnlinePlatform::WaitForLive(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Stop ends this wait early as well, and the answer is then false unless the game was live
  // already.
  return changed_.wait_for(lock, limit, [this] { return live_ || stopped_; }) && live_;
}

WaitingFacts OnlinePlatform::Facts() const {
  WaitingFacts facts;
  std::vector<std::string>& names = facts.connected;
  for (const Watcher& w : watchers_)
    if (!w.viewer.expired() && w.seated.seat.role == Role::kSeat) names.push_back(w.seated.name);
  // Sorted first because unique drops only neighbouring equals: a country connected twice is named
  // once.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (prompted_)
    facts.waited = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - promptedAt_);
  facts.turnLimit = std::chrono::duration_cast<std::chrono::seconds>(turnLimit_);
  return facts;
}

void OnlinePlatform::SetMoment(Moment moment) {
  const std::lock_guard lock(mutex_);
  moment_ = std::move(moment);
  // A watcher may have been shown the game's own frame since its last waiting screen, so the next
  // one must go out even if it reads the same.
  for (Watcher& w : watchers_) w.waiting.clear();
  lapsed_ = false;
  lapsedFrame_.reset();
}

void OnlinePlatform::KeyStored(const Typed& typed) {
  const std::lock_guard lock(mutex_);
  // SortInbox passes only numbers above the stored one, so this raises it; from here on a repeat
  // of the key is acknowledged and not played. The limit's key has no connection, and nothing is
  // sent for it.
  kept_[typed.seated.hash] = typed.number;
  if (const auto viewer = typed.from.lock())
    viewer->SendText("ack " + std::to_string(typed.number));
}

// Answers and removes keys from the front until one counts, and leaves that one there for PollKey.
// With 7 stored and 6 and 8 queued, 6 is acknowledged again and dropped, and 8 stays if its seat
// may press it now. keptOf_ is asked once per seat; later numbers come from kept_.
bool OnlinePlatform::SortInbox() {
  while (!inbox_.empty()) {
    Typed& first = inbox_.front();
    auto kept = kept_.find(first.seated.hash);
    if (kept == kept_.end())
      kept = kept_.emplace(first.seated.hash, keptOf_(first.seated.hash)).first;
    const auto viewer = first.from.lock();
    if (first.number <= kept->second) {
      // Sent again by a client that did not hear it was kept: it acts once.
      if (viewer) viewer->SendText("ack " + std::to_string(first.number));
    } else if (MayPress(moment_, first.seated.seat, first.key)) {
      return true;
    } else if (viewer) {
      viewer->SendText("refused " + std::to_string(first.number) + " " +
                       WhyNot(moment_, first.seated.seat));
    }
    inbox_.pop_front();
  }
  return false;
}

std::optional<platform::Key> OnlinePlatform::PollKey() {
  const std::lock_guard lock(mutex_);
  // A rebuilt game's replay looks for keys too; none count before it is live.
  if (!live_ || stopped_) return std::nullopt;
  if (defaultDue_) {
    // Recorded as any key is; it comes from no connection, so nobody is
    // told it was kept.
    defaultDue_ = false;
    // Read before the fields below change, because NextLimitStep chooses the key from lapsed_,
    // lapsedFrame_ and the last limit key.
    const platform::Key key = NextLimitStep().key;
    lapsed_ = true;
    lapsedFrame_ = frame_;
    lastLimitKey_ = key;
    handed_ = Typed{{}, {{0, Role::kHost, 0}, {}, "the turn limit"}, 0, key};
    prompted_ = false;
    return handed_->key;
  }
  if (!SortInbox()) return std::nullopt;
  handed_ = std::move(inbox_.front());
  inbox_.pop_front();
  // Closes the prompt, so that the next wait announces itself and starts its clock afresh. A
  // player's key also ends the lapse, which gives the following prompt the whole limit again.
  prompted_ = false;
  lapsed_ = false;
  lapsedFrame_.reset();
  return handed_->key;
}

std::string OnlinePlatform::Prompt() const {
  return IsPrivateTurn(moment_) ? "prompt turn" : "prompt public";
}

void OnlinePlatform::TellPrompt() {
  // A wait entered again without a key taken keeps its first start time, so the limit is not put
  // off.
  if (prompted_) return;
  prompted_ = true;
  promptedAt_ = Clock::now();
  RefreshWaiting();
  for (Watcher& w : watchers_)
    if (const auto viewer = w.viewer.lock();
        viewer && MayPress(moment_, w.seated.seat, {platform::kEnter, 0}))
      viewer->SendText(Prompt());
}

bool OnlinePlatform::WaitForKey(std::optional<platform::Millis> limit) {
  // What a replay saved before the game went live was seen by nobody.
  std::optional<std::string> saved = savedGame_ ? savedGame_->Changed() : std::nullopt;
  // Done before the lock is taken, because SendDownload locks the same mutex.
  if (saved && live_) SendDownload({persistence::kSavedGameFile, std::move(*saved)});
  std::unique_lock lock(mutex_);
  // A wait with a limit makes a game live too, unless LiveAtFirstPrompt was called; then only a
  // wait without one does.
  if (!live_ && (!limit || !liveAtFirstPrompt_)) {
    live_ = true;
    changed_.notify_all();
  }
  // Testing the condition also sorts the inbox, so useless keys are answered while the game goes
  // on waiting.
  const auto ready = [this] { return stopped_ || SortInbox(); };
  if (!ready()) {
    if (!limit) {
      TellPrompt();
      for (;;) {
        const auto now = Clock::now();
        if (LimitRunOut(now)) {
          // Only marks the key as due; PollKey makes it.
          defaultDue_ = true;
          break;
        }
        if (changed_.wait_until(lock, NextChange(now), ready)) break;
        RefreshWaiting();  // a minute more on the waiting screens
      }
    } else {
      changed_.wait_for(lock, *limit, ready);
    }
  }
  // Stopping comes before any key still queued.
  if (stopped_) throw platform::InputClosed{};
  return defaultDue_ || !inbox_.empty();
}

OnlinePlatform::LimitStep OnlinePlatform::NextLimitStep() const {
  constexpr platform::Key kEnter{platform::kEnter, 0}, kNo{'n', 0}, kZero{'0', 0};
  // The pause never exceeds the limit: with a limit of 500 ms it is 500 ms, not two seconds.
  const auto pause = std::min<std::chrono::milliseconds>(kLapsedPause, turnLimit_);
  // With a limit of 60 s and a screen that never changes, the keys are Enter after 60 s, n after 2
  // s more, 0 after another 2 s, then Enter after 60 s.
  if (!lapsed_ || !lapsedFrame_) return {turnLimit_, kEnter};
  if (lapsedFrame_->cells != frame_.cells) return {pause, kEnter};
  // Enter changed nothing: a yes-or-no question or an amount, which have
  // no default; No and nought are the answers that commit a player to
  // nothing (the Enter that takes them follows, the screen having changed).
  if (lastLimitKey_ == kEnter) return {pause, kNo};
  if (lastLimitKey_ == kNo) return {pause, kZero};
  // Stuck even so: the whole limit again, so that such a place costs one
  // key per limit.
  return {turnLimit_, kEnter};
}

bool OnlinePlatform::LimitRunOut(Clock::time_point now) const {
  if (turnLimit_.count() == 0 || !prompted_ || !LimitApplies(moment_.phase)) return false;
  // Reached counts as run out, so waking exactly at the time NextChange gave presses the key
  // instead of waiting another round.
  return now - promptedAt_ >= NextLimitStep().wait;
}

Clock::time_point OnlinePlatform::NextChange(Clock::time_point now) const {
  if (!prompted_) return now + kMinute;
  // The next whole minute since the prompt: 150 s in, the division gives 2 and the result is 180
  // s. A limit of 170 s would come first and is taken instead.
  Clock::time_point next = promptedAt_ + ((now - promptedAt_) / kMinute + 1) * kMinute;
  if (turnLimit_.count() > 0 && LimitApplies(moment_.phase))
    next = std::min(next, promptedAt_ + NextLimitStep().wait);
  return next;
}

void OnlinePlatform::RefreshWaiting() {
  for (Watcher& w : watchers_)
    if (!MaySee(moment_, w.seated.seat)) ShowTo(w);
}

bool OnlinePlatform::WaitForNewKey(platform::Millis limit) {
  std::unique_lock lock(mutex_);
  const uint64_t before = typedCount_;
  changed_.wait_for(lock, limit, [&] { return stopped_ || typedCount_ != before; });
  if (stopped_) throw platform::InputClosed{};
  // A new key that is refused gives false, unless a usable one stands behind it.
  return typedCount_ != before && SortInbox();
}

void OnlinePlatform::Present(const platform::Frame& frame) {
  const std::lock_guard lock(mutex_);
  // Kept so that a connection attached later can be shown the current screen, and for PollKey to
  // note what the limit's key answered.
  frame_ = frame;
  for (Watcher& w : watchers_) ShowTo(w);
}

void OnlinePlatform::ShowTo(Watcher& watcher) {
  const auto viewer = watcher.viewer.lock();
  if (!viewer) return;
  if (MaySee(moment_, watcher.seated.seat)) {
    viewer->SendFrame(EncodeFrame(frame_));
    return;
  }
  std::string waiting = EncodeFrame(WaitingScreen(moment_, Facts()));
  // Compared as encoded bytes, so a refresh that changes nothing on the screen sends nothing.
  if (waiting == watcher.waiting) return;
  watcher.waiting = waiting;
  viewer->SendFrame(std::move(waiting));
}

void OnlinePlatform::Delay(platform::Millis duration) {
  std::unique_lock lock(mutex_);
  // Arriving keys wake this wait too, but only Stop cuts it short.
  changed_.wait_for(lock, duration, [this] { return stopped_; });
}

uint32_t OnlinePlatform::SecondsSinceMidnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

}  // namespace server
