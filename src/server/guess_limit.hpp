// Links that open no seat, counted per address: a client trying tokens one
// after another is held to a few a minute, whatever connections it opens.
// The count of addresses kept is bounded, so a flood of addresses cannot
// grow it without end.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace server {

class GuessLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr double kBurst = 10;            // wrong links an address may try at once
  static constexpr double kPerMinute = 6;         // and then this many a minute
  static constexpr size_t kMostAddresses = 4096;  // addresses remembered

  // May this address try a link now?
  bool Allowed(const std::string& address, Clock::time_point now = Clock::now());
  // The address tried a link that opened no seat.
  void Missed(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Allowance {
    double left = kBurst;
    Clock::time_point at;
  };
  static double Left(const Allowance& allowance, Clock::time_point now);

  std::mutex mutex_;
  std::map<std::string, Allowance> addresses_;
};

}  // namespace server
