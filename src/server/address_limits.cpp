/*
 * Keeps two tallies per address under one mutex: open connections, and an allowance of new games
 * that refills with time. Enter hands out a ticket whose destruction calls Leave, so a place comes
 * back without any call by its holder. TakeNewGame refills the address's bucket, forgets others
 * that are full, then spends one game.
 */
#include "server/address_limits.hpp"

#include <algorithm>

namespace server {

std::shared_ptr<void> AddressLimits::Enter(const std::string& address) {
  const std::lock_guard lock(mutex_);
  int& count = connections_[address];
  if (count >= rules_.connections) {
    // With a limit of zero the lookup has just made this entry; erasing it keeps refused addresses
    // out of the map.
    if (count == 0) connections_.erase(address);
    return nullptr;
  }
  ++count;
  // The ticket gives the place back when the connection ends.
  class Ticket {
   public:
    Ticket(std::shared_ptr<AddressLimits> limits, std::string address)
        : limits_(std::move(limits)), address_(std::move(address)) {}
    ~Ticket() { limits_->Leave(address_); }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

   private:
    std::shared_ptr<AddressLimits> limits_;
    std::string address_;
  };
  // The ticket owns a share of the limits, so they outlive each place still held.
  return std::make_shared<Ticket>(shared_from_this(), address);
}

void AddressLimits::Leave(const std::string& address) {
  const std::lock_guard lock(mutex_);
  const auto found = connections_.find(address);
  if (found != connections_.end() && --found->second <= 0) connections_.erase(found);
}

bool AddressLimits::TakeNewGame(const std::string& address, Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  const double most = rules_.newGamesPerHour;
  const auto [entry, fresh] = newGames_.try_emplace(address, Bucket{most, now});
  Bucket& bucket = entry->second;
  const double hours = std::chrono::duration<double, std::ratio<3600>>(now - bucket.at).count();
  // At 20 an hour, three minutes give back 0.05 * 20 = 1 game, and no wait lifts the bucket above
  // 20.
  bucket.games = std::min(most, bucket.games + std::max(0.0, hours) * most);
  bucket.at = now;
  // A bucket full again is what a new entry would be: the map keeps only
  // the addresses still below the most.
  std::erase_if(newGames_, [&](const auto& other) {
    // The caller's own bucket is spared even when full, because the reference to it is used below.
    const double since =
        std::chrono::duration<double, std::ratio<3600>>(now - other.second.at).count();
    return &other.second != &bucket && other.second.games + since * most >= most;
  });
  if (bucket.games < 1) return false;
  bucket.games -= 1;
  return true;
}

}  // namespace server
