// The server's one port: the page's files over HTTP and the game service
// over WebSocket at /play (Boost.Beast on one Asio thread). The games run on
// threads of their own; a connection only queues keys into them and sends
// what they show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/address_limits.hpp"
#include "server/lobby.hpp"

namespace server {

struct WebSettings {
  std::string bind = "127.0.0.1";
  uint16_t port = 8080;  // 0: any free port
  std::string site;      // the folder of the page's files; empty: none
  AddressRules perAddress;
};

// Keys a connection may send: this many a second, and a burst of twice as many.
inline constexpr double kKeysPerSecond = 30;

class WebServer {
 public:
  // Throws std::runtime_error when the address cannot be bound.
  WebServer(Lobby& lobby, const WebSettings& settings);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;
  uint16_t port() const;
  // Serves until Stop is called (from any thread, or a signal handler's thread).
  void Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
