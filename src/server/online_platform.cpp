#include "server/online_platform.hpp"

#include <algorithm>
#include <ctime>
#include <thread>

#include "server/messages.hpp"

namespace server {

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
  DropKeysOfGone();
  watchers_.push_back({viewer, seated});
  ShowTo(watchers_.back());
  if (prompted_ && MayPress(moment_, seated.seat, {platform::kEnter, 0}))
    viewer->SendText(Prompt());
}

void OnlinePlatform::Detach(const Viewer* viewer) {
  const std::lock_guard lock(mutex_);
  std::erase_if(watchers_, [viewer](const Watcher& w) {
    const auto shared = w.viewer.lock();
    return !shared || shared.get() == viewer;
  });
  DropKeysOfGone();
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

void OnlinePlatform::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

bool OnlinePlatform::WaitForLive(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return live_ || stopped_; }) && live_;
}

std::vector<std::string> OnlinePlatform::ConnectedNames() const {
  std::vector<std::string> names;
  for (const Watcher& w : watchers_)
    if (!w.viewer.expired() && w.seated.seat.role == Role::kSeat) names.push_back(w.seated.name);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void OnlinePlatform::SetMoment(Moment moment) {
  const std::lock_guard lock(mutex_);
  moment_ = std::move(moment);
  for (Watcher& w : watchers_) w.waiting = false;
}

void OnlinePlatform::KeyStored(const Typed& typed) {
  const std::lock_guard lock(mutex_);
  kept_[typed.seated.hash] = typed.number;
  if (const auto viewer = typed.from.lock())
    viewer->SendText("ack " + std::to_string(typed.number));
}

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
  if (!live_ || stopped_ || !SortInbox()) return std::nullopt;
  handed_ = std::move(inbox_.front());
  inbox_.pop_front();
  prompted_ = false;
  return handed_->key;
}

std::string OnlinePlatform::Prompt() const {
  return IsPrivateTurn(moment_) ? "prompt turn" : "prompt public";
}

void OnlinePlatform::TellPrompt() {
  if (prompted_) return;
  prompted_ = true;
  for (Watcher& w : watchers_)
    if (const auto viewer = w.viewer.lock();
        viewer && MayPress(moment_, w.seated.seat, {platform::kEnter, 0}))
      viewer->SendText(Prompt());
}

bool OnlinePlatform::WaitForKey(std::optional<platform::Millis> limit) {
  std::unique_lock lock(mutex_);
  if (!live_ && (!limit || !liveAtFirstPrompt_)) {
    live_ = true;
    changed_.notify_all();
  }
  const auto ready = [this] { return stopped_ || SortInbox(); };
  if (!ready()) {
    if (!limit) {
      TellPrompt();
      changed_.wait(lock, ready);
    } else {
      changed_.wait_for(lock, *limit, ready);
    }
  }
  if (stopped_) throw platform::InputClosed{};
  return !inbox_.empty();
}

bool OnlinePlatform::WaitForNewKey(platform::Millis limit) {
  std::unique_lock lock(mutex_);
  const uint64_t before = typedCount_;
  changed_.wait_for(lock, limit, [&] { return stopped_ || typedCount_ != before; });
  if (stopped_) throw platform::InputClosed{};
  return typedCount_ != before && SortInbox();
}

void OnlinePlatform::Present(const platform::Frame& frame) {
  const std::lock_guard lock(mutex_);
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
  if (watcher.waiting) return;
  watcher.waiting = true;
  viewer->SendFrame(EncodeFrame(WaitingScreen(moment_, ConnectedNames())));
}

void OnlinePlatform::Delay(platform::Millis duration) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, duration, [this] { return stopped_; });
}

uint32_t OnlinePlatform::SecondsSinceMidnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

}  // namespace server
