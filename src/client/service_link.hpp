// The terminal client's connection to a game server: a WebSocket to
// /play on its own thread, which comes back by itself (with growing pauses)
// when the line drops, and says again who it is; over TLS (wss) for an
// https:// server, whose certificate is checked against its name. Messages wait in a queue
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

// Where the server is, and over TLS how to trust it.
struct Server {
  std::string host, port;
  bool tls = false;
  std::string ca;  // a file of certificates to trust; empty: the system's own
  std::string target = "/play";
};

class ServiceLink {
 public:
  // hello: the first message of every connection ("join TOKEN" or "new").
  ServiceLink(Server server, std::string hello);
  ~ServiceLink();
  ServiceLink(const ServiceLink&) = delete;
  ServiceLink& operator=(const ServiceLink&) = delete;

  // The message for the next connections (a new game's host joins with its token).
  void SetHello(std::string hello);
  // The path of the next connections.
  void SetTarget(std::string target);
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
