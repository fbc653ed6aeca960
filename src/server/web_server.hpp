// The server's one port: the page's files over HTTP and the game service
// over WebSocket at /play (Boost.Beast on one Asio thread), both over TLS
// when the server has a certificate, and the operators' endpoints /healthz,
// /readyz and /metrics. The games run on threads of their own; a connection
// only queues keys into them and sends what they show.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "server/address_limits.hpp"
#include "server/lobby.hpp"
#include "server/metrics.hpp"

namespace server {

struct WebSettings {
  std::string bind = "127.0.0.1";
  uint16_t port = 8080;                // 0: any free port
  std::string site;                    // the folder of the page's files; empty: none
  std::string tlsCertificate, tlsKey;  // PEM files; both empty: no TLS
  AddressRules perAddress;
  // This server's name behind a proxy that routes by game; empty: none. Its
  // games' keys are NAME-ID, told to the clients, which put them in their links.
  std::string route;
  // How long a stopping server waits for its connections to take their
  // last message.
  std::chrono::milliseconds closeLimit{3000};
};

// Keys a connection may send: this many a second, and a burst of twice as many.
inline constexpr double kKeysPerSecond = 30;

class WebServer {
 public:
  // Throws std::runtime_error when the address cannot be bound or the TLS
  // files cannot be used.
  WebServer(Lobby& lobby, Metrics& metrics, const WebSettings& settings);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;
  uint16_t port() const;
  bool tls() const;
  // Serves until Stop is called (from any thread) or SIGTERM/SIGINT comes;
  // a signal drains: readiness turns false, nothing new is taken, every
  // connection is told and closed, then Run returns (and the lobby, ending,
  // gives the games' leases up).
  void Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
