/*
 * Starts the game binary as a child process and plays against it over a WebSocket. The process
 * side forks, reads the port from the line the child prints, and later signals and reaps it. The
 * client side has one read outstanding at most, and its io_context runs nothing except inside
 * Next. A read that outlasts one call is therefore picked up by the next, and WaitFor builds on
 * that to skip messages until one has the wanted prefix.
 */
#include "server/game_client.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "server/compression.hpp"
#include "server/wire_bytes.hpp"

namespace server_testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

ServerProcess::ServerProcess(const std::string& data, uint32_t seed,
                             const std::vector<std::string>& more, std::chrono::seconds startLimit,
                             const std::string& errorsTo) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> args = {IH_GAME_BINARY, "--serve", "--port", "0",
                                   "--data",       data,      "--seed", std::to_string(seed)};
  // These come after the defaults, so a test can repeat an option, as the drain test does with
  // --port.
  args.insert(args.end(), more.begin(), more.end());
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    if (!errorsTo.empty()) {
      const int errors = open(errorsTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (errors >= 0) dup2(errors, STDERR_FILENO);
    }
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached when execv fails. _exit skips the exit handlers and stream buffers the child copied
    // from the test process.
    _exit(127);
  }
  // With the parent's write end open, a child that dies early would never show as end of file, and
  // the loop below would sit out its limit.
  close(out[1]);
  // "imperial-helm: serving on http://127.0.0.1:PORT/ ..."
  std::string line;
  pollfd ready{out[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos &&
         poll(&ready, 1, static_cast<int>(startLimit.count() * 1000)) == 1) {
    char buffer[256];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    line.append(buffer, static_cast<size_t>(got));
  }
  close(out[0]);
  const size_t colon = line.find(':', line.find("127.0.0.1"));
  if (colon == std::string::npos) throw std::runtime_error("the server did not start: " + line);
  port_ = static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
}

ServerProcess::~ServerProcess() {
  // pid_ is -1 once the child has been reaped, and kill with -1 would signal every process this
  // user may signal.
  if (pid_ > 0) Terminate();
}

void ServerProcess::Kill() {
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void ServerProcess::Signal(int signal) {
  kill(pid_, signal);
}

int ServerProcess::Terminate() {
  kill(pid_, SIGTERM);
  int status = 0;
  // 100 polls of 50 ms give the child about five seconds to end by itself before Kill. A child
  // ended by a signal also gives -1.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    usleep(50000);
  }
  Kill();
  return -1;
}

GameClient::GameClient(uint16_t port, const std::string& origin, bool compressed,
                       const std::string& target) {
  beast::error_code error;
  beast::get_lowest_layer(ws_).expires_after(5s);
  beast::get_lowest_layer(ws_).connect(
      net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port), error);
  if (error) return;
  // The decorator and the compression option shape the upgrade request, so both have to be set
  // before the handshake.
  ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
    if (!origin.empty()) request.set(http::field::origin, origin);
  }));
  if (compressed) ws_.set_option(server::FrameCompression(false));
  websocket::response_type response;
  ws_.handshake(response, "127.0.0.1:" + std::to_string(port), target, error);
  if (error) {
    refusal_ = response.body();
    return;
  }
  beast::get_lowest_layer(ws_).expires_never();
  connected_ = true;
}

void GameClient::Send(const std::string& text, bool binary) {
  if (!connected_ || closed_) return;
  beast::error_code error;
  ws_.binary(binary);
  ws_.write(net::buffer(text), error);
  if (error) closed_ = true;
}

std::optional<Message> GameClient::Next(std::chrono::milliseconds limit) {
  if (!connected_ || closed_) return std::nullopt;
  // After a timeout reading_ stays true, so the next call waits for the same read instead of
  // starting a second one on the stream.
  if (!reading_) {
    reading_ = true;
    done_ = false;
    ws_.async_read(buffer_, [this](beast::error_code error, std::size_t) {
      done_ = true;
      if (error) {
        closed_ = true;
        closeCode_ = ws_.reason().code;
      }
    });
  }
  // An io_context that ran out of work stays stopped, and run_one_until would return at once
  // without this.
  context_.restart();
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done_ && std::chrono::steady_clock::now() < until) context_.run_one_until(until);
  if (!done_) return std::nullopt;
  reading_ = false;
  if (closed_) return std::nullopt;
  Message message{!ws_.got_text(), beast::buffers_to_string(buffer_.data())};
  buffer_.consume(buffer_.size());
  return message;
}

std::optional<std::string> GameClient::WaitFor(const std::string& prefix,
                                               std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  // The limit covers all the messages together: each Next gets just the time that is left.
  while (std::chrono::steady_clock::now() < until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    const std::optional<Message> message = Next(left);
    if (!message) {
      if (closed_) return std::nullopt;
      continue;
    }
    if (!message->binary && message->data.rfind(prefix, 0) == 0) return message->data;
  }
  return std::nullopt;
}

}  // namespace server_testing

namespace server_testing {

uint64_t GameClient::WireBytesReceived() {
  return TcpBytesReceived(beast::get_lowest_layer(ws_).socket().native_handle());
}

}  // namespace server_testing
