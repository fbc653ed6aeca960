// What one network address may take of a server: so many game connections
// at once, and so many new games an hour (with a burst), so that one peer
// cannot crowd out the others or fill the store with games. Players behind
// one router share an address, so the defaults leave room for a party.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace server {

struct AddressRules {
  int connections = 32;      // game connections at once
  int newGamesPerHour = 20;  // also the burst: that many at once from rest
};

class AddressLimits : public std::enable_shared_from_this<AddressLimits> {
 public:
  using Clock = std::chrono::steady_clock;
  explicit AddressLimits(AddressRules rules) : rules_(rules) {}

  // Held by a connection for as long as it lives; nothing when the address
  // has its most connections already.
  std::shared_ptr<void> Enter(const std::string& address);
  // False when the address has started its most new games for now.
  bool TakeNewGame(const std::string& address, Clock::time_point now = Clock::now());
  const AddressRules& rules() const { return rules_; }

 private:
  struct Bucket {
    double games = 0;
    Clock::time_point at;
  };
  void Leave(const std::string& address);

  AddressRules rules_;
  std::mutex mutex_;
  std::map<std::string, int> connections_;
  std::map<std::string, Bucket> newGames_;
};

}  // namespace server
