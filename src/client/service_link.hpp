// The terminal client's connection to a game server: a WebSocket to
// /play on its own thread, which comes back by itself (with growing pauses)
// when the line drops, and says again who it is. Messages wait in a queue
// for the client's loop; keys are sent from any thread.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace client {

struct Incoming {
  bool binary = false;
  std::string data;
};

class ServiceLink {
 public:
  // hello: the first message of every connection ("join TOKEN" or "new").
  ServiceLink(std::string host, std::string port, std::string hello);
  ~ServiceLink();
  ServiceLink(const ServiceLink&) = delete;
  ServiceLink& operator=(const ServiceLink&) = delete;

  // The message for the next connections (a new game's host joins with its token).
  void SetHello(std::string hello);
  void Send(std::string text);
  std::optional<Incoming> Take();
  // A line on the link's state ("connecting ...") since last asked.
  std::optional<std::string> TakeStatus();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace client
