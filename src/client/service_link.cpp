#include "client/service_link.hpp"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <condition_variable>
#include <thread>

#include "server/compression.hpp"

namespace client {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

constexpr auto kFirstPause = std::chrono::milliseconds(500);
constexpr auto kLongestPause = std::chrono::seconds(15);

}  // namespace

struct ServiceLink::Impl {
  Impl(std::string host, std::string port, std::string hello)
      : host(std::move(host)), port(std::move(port)), hello(std::move(hello)) {}

  void Run() {
    auto pause = std::chrono::milliseconds(kFirstPause);
    while (!stopped) {
      Status("connecting to " + host + ":" + port + " ...");
      if (Session()) pause = std::chrono::milliseconds(kFirstPause);
      if (stopped) break;
      Status("the connection to the server dropped; trying again ...");
      std::unique_lock lock(mutex);
      wake.wait_for(lock, pause, [this] { return stopped.load(); });
      pause = std::min<std::chrono::milliseconds>(pause * 2, kLongestPause);
    }
  }

  // One connection, until it ends; true when it was made. Everything on
  // the WebSocket runs on this thread; sends are posted to it.
  bool Session() {
    beast::error_code error;
    websocket::stream<beast::tcp_stream> ws(context);
    tcp::resolver resolver(context);
    const auto found = resolver.resolve(host, port, error);
    if (error) return false;
    beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(10));
    beast::get_lowest_layer(ws).connect(found, error);
    if (error) return false;
    ws.set_option(server::FrameCompression(false));
    ws.handshake(host + ":" + port, "/play", error);
    if (error) return false;
    beast::get_lowest_layer(ws).expires_never();
    {
      const std::lock_guard lock(mutex);
      current = &ws;
      outbox.assign(1, hello);
    }
    if (stopped) return true;
    Status("");
    context.restart();
    Read(ws);
    WriteNext(ws);
    context.run();
    const std::lock_guard lock(mutex);
    current = nullptr;
    return true;
  }

  void Read(websocket::stream<beast::tcp_stream>& ws) {
    ws.async_read(buffer, [this, &ws](beast::error_code error, std::size_t) {
      if (error) {
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
        return;
      }
      {
        const std::lock_guard lock(mutex);
        incoming.push_back({!ws.got_text(), beast::buffers_to_string(buffer.data())});
      }
      buffer.consume(buffer.size());
      Read(ws);
    });
  }

  void WriteNext(websocket::stream<beast::tcp_stream>& ws) {
    if (writing || outbox.empty()) return;
    writing = true;
    sending = std::move(outbox.front());
    outbox.pop_front();
    ws.text(true);
    ws.async_write(net::buffer(sending), [this, &ws](beast::error_code error, std::size_t) {
      writing = false;
      if (!error) WriteNext(ws);
    });
  }

  void Post(std::string text) {
    const std::lock_guard lock(mutex);
    if (current == nullptr) return;
    net::post(context, [this, text = std::move(text)]() mutable {
      if (current == nullptr) return;
      outbox.push_back(std::move(text));
      WriteNext(*current);
    });
  }

  void Shut() {
    const std::lock_guard lock(mutex);
    if (current == nullptr) return;
    net::post(context, [this] {
      beast::error_code ignored;
      if (current != nullptr) beast::get_lowest_layer(*current).socket().close(ignored);
    });
  }

  void Status(std::string text) {
    const std::lock_guard lock(mutex);
    status = std::move(text);
  }

  std::string host, port, hello;
  net::io_context context;
  std::mutex mutex;
  std::condition_variable wake;
  websocket::stream<beast::tcp_stream>* current = nullptr;
  beast::flat_buffer buffer;
  std::deque<std::string> outbox;  // this thread's own
  std::string sending;
  bool writing = false;
  std::deque<Incoming> incoming;
  std::optional<std::string> status;
  std::atomic<bool> stopped{false};
  std::thread thread;
};

ServiceLink::ServiceLink(std::string host, std::string port, std::string hello)
    : impl_(std::make_unique<Impl>(std::move(host), std::move(port), std::move(hello))) {
  impl_->thread = std::thread([this] { impl_->Run(); });
}

ServiceLink::~ServiceLink() {
  Stop();
}

void ServiceLink::SetHello(std::string hello) {
  const std::lock_guard lock(impl_->mutex);
  impl_->hello = std::move(hello);
}

void ServiceLink::Send(std::string text) {
  impl_->Post(std::move(text));
}

std::optional<Incoming> ServiceLink::Take() {
  const std::lock_guard lock(impl_->mutex);
  if (impl_->incoming.empty()) return std::nullopt;
  Incoming next = std::move(impl_->incoming.front());
  impl_->incoming.pop_front();
  return next;
}

std::optional<std::string> ServiceLink::TakeStatus() {
  const std::lock_guard lock(impl_->mutex);
  std::optional<std::string> status = std::move(impl_->status);
  impl_->status.reset();
  return status;
}

void ServiceLink::Stop() {
  if (!impl_->thread.joinable()) return;
  impl_->stopped = true;
  impl_->Shut();
  impl_->wake.notify_all();
  impl_->thread.join();
}

}  // namespace client
