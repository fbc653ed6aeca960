#include "server/guess_limit.hpp"

#include <algorithm>

namespace server {

// What has come back since the allowance was last spent (a hair of rounding forgiven).
double GuessLimit::Left(const Allowance& allowance, Clock::time_point now) {
  const double minutes = std::chrono::duration<double, std::ratio<60>>(now - allowance.at).count();
  return std::min(kBurst, allowance.left + std::max(0.0, minutes) * kPerMinute + 1e-9);
}

bool GuessLimit::Allowed(const std::string& address, Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  const auto found = addresses_.find(address);
  return found == addresses_.end() || Left(found->second, now) >= 1;
}

void GuessLimit::Missed(const std::string& address, Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  auto found = addresses_.find(address);
  if (found == addresses_.end()) {
    if (addresses_.size() >= kMostAddresses) {
      // Forget the addresses whose allowance has come back whole: they hold nothing.
      for (auto entry = addresses_.begin(); entry != addresses_.end();)
        entry = Left(entry->second, now) >= kBurst ? addresses_.erase(entry) : std::next(entry);
      if (addresses_.size() >= kMostAddresses) addresses_.erase(addresses_.begin());
    }
    found = addresses_.emplace(address, Allowance{kBurst, now}).first;
  }
  found->second.left = std::max(0.0, Left(found->second, now) - 1);
  found->second.at = now;
}

}  // namespace server
