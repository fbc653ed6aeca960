// One WebSocket connection to the game service: it takes a seat (or starts
// a game), then queues its keys into that game and sends what the game lets
// it see. Every message is checked before it reaches a game: its size, its
// form (messages.hpp), the rate of keys, and that key numbers rise.
#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "server/address_limits.hpp"
#include "server/guess_limit.hpp"
#include "server/lobby.hpp"
#include "server/metrics.hpp"
#include "server/static_files.hpp"

namespace server {

// What a server does with its open connections as it stops.
class Hangup {
 public:
  virtual ~Hangup() = default;
  // Takes no more keys (they are not acknowledged, so clients send them again).
  virtual void Hold() = 0;
  // Says why ("restarting REASON") and closes with the WebSocket's code for a
  // service restart: a client comes back by itself, to this server or another.
  virtual void Restart(std::string reason) = 0;
};

// The open connections, so that a stopping server can reach each.
class ConnectionList {
 public:
  void Add(const void* key, std::weak_ptr<Hangup> connection);
  void Remove(const void* key);
  size_t size() const;
  void ForEach(const std::function<void(Hangup&)>& act);

 private:
  mutable std::mutex mutex_;
  std::map<const void*, std::weak_ptr<Hangup>> connections_;
};

// What the connections of one server share.
struct Service {
  Service(Lobby& lobby, Metrics& metrics, std::string route, const AddressRules& perAddress)
      : lobby(lobby),
        metrics(metrics),
        route(std::move(route)),
        limits(std::make_shared<AddressLimits>(perAddress)) {}
  Lobby& lobby;
  Metrics& metrics;
  const std::string route;  // the server's name behind a proxy, or empty
  GuessLimit guesses;
  std::shared_ptr<AddressLimits> limits;  // connections and new games per address
  ConnectionList connections;
  std::atomic<bool> draining{false};  // stopping: no new connections, seats or games
};

using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// peer: the client's address, for the log and the limits.
void StartConnection(boost::beast::tcp_stream stream, Request upgrade, Service& service,
                     std::string peer);
void StartConnection(TlsStream stream, Request upgrade, Service& service, std::string peer);

}  // namespace server
