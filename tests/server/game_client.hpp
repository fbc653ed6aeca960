// The tests' side of the game service: a server process started on a free
// loopback port, and a WebSocket client of it (Boost.Beast), each wait
// bounded in time.
#pragma once

#include <sys/types.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace server_testing {

using namespace std::chrono_literals;

// imperial-helm --serve on 127.0.0.1, any free port, a data folder, a seed;
// its log (stderr) into the file errorsTo when one is given.
class ServerProcess {
 public:
  // startLimit: how long it may take to rebuild its games and listen;
  // errorsTo: a file for its standard error (empty: the test's).
  ServerProcess(const std::string& data, uint32_t seed, const std::vector<std::string>& more = {},
                std::chrono::seconds startLimit = std::chrono::seconds(30),
                const std::string& errorsTo = "");
  ~ServerProcess();  // SIGTERM, then SIGKILL if it does not end
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  void Kill();              // SIGKILL: no chance to tidy up
  void Signal(int signal);  // SIGSTOP, SIGCONT: the process stays
  int Terminate();          // SIGTERM; the exit status

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

struct Message {
  bool binary = false;
  std::string data;
};

class GameClient {
 public:
  // origin: the Origin header of the upgrade, none when empty.
  // compressed: offer permessage-deflate, as the page and the terminal client do.
  explicit GameClient(uint16_t port, const std::string& origin = "", bool compressed = false,
                      const std::string& target = "/play");
  // The bytes the connection has received on the wire (TCP), headers and all.
  uint64_t WireBytesReceived();
  bool connected() const { return connected_; }
  std::string refusal() const { return refusal_; }  // the HTTP refusal of the upgrade
  void Send(const std::string& text, bool binary = false);
  // The next message, or nothing when none came within the limit or the
  // connection is closed.
  std::optional<Message> Next(std::chrono::milliseconds limit);
  // Waits for a text message beginning with prefix, skipping others.
  std::optional<std::string> WaitFor(const std::string& prefix, std::chrono::milliseconds limit);
  bool closed() const { return closed_; }
  int closeCode() const { return closeCode_; }

 private:
  boost::asio::io_context context_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_{context_};
  boost::beast::flat_buffer buffer_;
  bool reading_ = false;
  bool done_ = false;
  bool connected_ = false;
  bool closed_ = false;
  int closeCode_ = 0;
  std::string refusal_;
};

}  // namespace server_testing
