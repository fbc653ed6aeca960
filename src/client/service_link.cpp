/*
 * Runs one thread that connects, talks until the line ends, pauses and tries again. Run calls
 * Session, which opens the stream, with TLS when asked, and hands it to Speak; Speak then runs the
 * io_context on which reads, writes and posted sends take turns. The mutex guards what callers and
 * the thread share: the incoming queue, the status, the hello, the target and the two closures.
 * The outbox and the write state belong to the thread alone, so callers reach them only by
 * posting.
 */
#include "client/service_link.hpp"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>
#include <condition_variable>
#include <functional>
#include <thread>

#include "server/compression.hpp"

namespace client {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace ssl = net::ssl;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

constexpr auto kFirstPause = std::chrono::milliseconds(500);
constexpr auto kLongestPause = std::chrono::seconds(15);
constexpr auto kConnectTime = std::chrono::seconds(10);

}  // namespace

struct ServiceLink::Impl {
  Impl(Server server, std::string hello) : server(std::move(server)), hello(std::move(hello)) {}

  // Failed tries wait 0.5, 1, 2, 4, 8 and then 15 seconds; a session that was made puts the pause
  // back to 0.5.
  void Run() {
    auto pause = std::chrono::milliseconds(kFirstPause);
    while (!stopped) {
      Status("connecting to " + server.host + ":" + server.port + " ...");
      std::string why;
      if (Session(why)) pause = std::chrono::milliseconds(kFirstPause);
      if (stopped) break;
      Status(why.empty() ? "the connection to the server dropped; trying again ..." : why);
      std::unique_lock lock(mutex);
      // The predicate ends the pause early on a stop and ignores spurious wake-ups.
      wake.wait_for(lock, pause, [this] { return stopped.load(); });
      pause = std::min<std::chrono::milliseconds>(pause * 2, kLongestPause);
    }
  }

  // One connection, until it ends; true when it was made, else why not
  // when the reason is worth telling (a certificate not trusted).
  bool Session(std::string& why) {
    beast::error_code error;
    tcp::resolver resolver(context);
    const auto found = resolver.resolve(server.host, server.port, error);
    if (error) return false;
    if (!server.tls) {
      websocket::stream<beast::tcp_stream> ws(context);
      beast::get_lowest_layer(ws).expires_after(kConnectTime);
      beast::get_lowest_layer(ws).connect(found, error);
      return !error && Speak(ws);
    }
    ssl::context tls(ssl::context::tls_client);
    if (server.ca.empty())
      tls.set_default_verify_paths(error);
    else
      tls.load_verify_file(server.ca, error);
    if (error) {
      why = "cannot read the certificates to trust: " + error.message();
      return false;
    }
    tls.set_verify_mode(ssl::verify_peer);
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws(context, tls);
    // A valid certificate is not enough: it must also name this host. Set before the handshake,
    // which runs the check.
    ws.next_layer().set_verify_callback(ssl::host_name_verification(server.host));
    beast::error_code notAddress;
    net::ip::make_address(server.host, notAddress);
    // The name is sent so that a server with several certificates can pick one. TLS allows only
    // host names here, so it is left out when the host parses as an IP address.
    if (notAddress) SSL_set_tlsext_host_name(ws.next_layer().native_handle(), server.host.c_str());
    beast::get_lowest_layer(ws).expires_after(kConnectTime);
    beast::get_lowest_layer(ws).connect(found, error);
    if (error) return false;
    ws.next_layer().handshake(ssl::stream_base::client, error);
    if (error) {
      // One row of the screen: OpenSSL's reason without its library's name.
      const std::string reason = error.message();
      // "certificate verify failed (SSL routines)" becomes "certificate verify failed"; a reason
      // without " (" stays whole, as find then gives npos.
      why =
          "TLS: " + reason.substr(0, reason.find(" (")) + "; a self-signed server needs --ca FILE";
      return false;
    }
    return Speak(ws);
  }

  // The WebSocket over a connected stream, until it ends. Everything on it
  // runs on this thread; sends are posted to it.
  template <class Stream>
  bool Speak(websocket::stream<Stream>& ws) {
    beast::error_code error;
    std::string target;
    {
      const std::lock_guard lock(mutex);
      target = server.target;
    }
    // Compression is agreed in the handshake, so the option has to be set before it.
    ws.set_option(server::FrameCompression(false));
    ws.handshake(server.host + ":" + server.port, target, error);
    if (error) return false;
    // Lifts the deadline set for connecting, which would otherwise cut off a quiet game after ten
    // seconds.
    beast::get_lowest_layer(ws).expires_never();
    {
      const std::lock_guard lock(mutex);
      writeNext = [this, &ws] { WriteNext(ws); };
      closeNow = [&ws] {
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
      };
      // Assigning instead of appending drops whatever the last connection left unsent and puts the
      // hello first.
      outbox.assign(1, hello);
    }
    // Tested after closeNow is set, while Stop sets stopped before it looks for closeNow.
    // Whichever comes first, either this test sees the stop or Shut can close the socket.
    if (stopped) return true;
    Status("");
    // The context serves every connection, and once run() has returned it will not run again
    // without a restart.
    context.restart();
    Read(ws);
    WriteNext(ws);
    // Returns when no read or write is pending, so the closures that refer to ws are cleared
    // before ws goes away.
    context.run();
    const std::lock_guard lock(mutex);
    writeNext = nullptr;
    closeNow = nullptr;
    return true;
  }

  // Each read starts the next one, which keeps run() going. After an error none is started, and
  // closing the socket makes a pending write fail too.
  template <class Stream>
  void Read(websocket::stream<Stream>& ws) {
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
      // Empties the buffer, or the next message would be added to this one.
      buffer.consume(buffer.size());
      Read(ws);
    });
  }

  // A WebSocket stream allows one write at a time: writing holds back further calls, and each
  // finished write starts the next. After an error the queue stays put until the next connection
  // resets it.
  template <class Stream>
  void WriteNext(websocket::stream<Stream>& ws) {
    if (writing || outbox.empty()) return;
    writing = true;
    // The text moves to a member because the buffer given to async_write must live until the write
    // is done.
    sending = std::move(outbox.front());
    outbox.pop_front();
    ws.text(true);
    ws.async_write(net::buffer(sending), [this, &ws](beast::error_code error, std::size_t) {
      writing = false;
      if (!error) WriteNext(ws);
    });
  }

  // Text sent while there is no connection is dropped, not kept for the next one.
  void Post(std::string text) {
    const std::lock_guard lock(mutex);
    if (!writeNext) return;
    net::post(context, [this, text = std::move(text)]() mutable {
      if (!writeNext) return;
      outbox.push_back(std::move(text));
      writeNext();
    });
  }

  // The close is posted so that the socket is touched on the link's thread only; the pending read
  // then fails and run() can return.
  void Shut() {
    const std::lock_guard lock(mutex);
    if (!closeNow) return;
    net::post(context, [this] {
      if (closeNow) closeNow();
    });
  }

  // Only the latest status is kept: one not yet taken is overwritten.
  void Status(std::string text) {
    const std::lock_guard lock(mutex);
    status = std::move(text);
  }

  Server server;
  std::string hello;
  net::io_context context;
  std::mutex mutex;
  std::condition_variable wake;
  // The connection's, while there is one (set and used on this thread, read under the mutex).
  std::function<void()> writeNext, closeNow;
  beast::flat_buffer buffer;
  std::deque<std::string> outbox;  // this thread's own
  std::string sending;
  bool writing = false;
  std::deque<Incoming> incoming;
  std::optional<std::string> status;
  std::atomic<bool> stopped{false};
  std::thread thread;
};

ServiceLink::ServiceLink(Server server, std::string hello)
    : impl_(std::make_unique<Impl>(std::move(server), std::move(hello))) {
  impl_->thread = std::thread([this] { impl_->Run(); });
}

// The thread uses impl_, so it must be joined before impl_ is destroyed.
ServiceLink::~ServiceLink() {
  Stop();
}

void ServiceLink::SetHello(std::string hello) {
  const std::lock_guard lock(impl_->mutex);
  impl_->hello = std::move(hello);
}

void ServiceLink::SetTarget(std::string target) {
  const std::lock_guard lock(impl_->mutex);
  impl_->server.target = std::move(target);
}

void ServiceLink::Send(std::string text) {
  impl_->Post(std::move(text));
}

// Never waits for a message: gives the oldest one, or nullopt when there is none.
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
  // A moved-from optional still holds a value, so without the reset the next call would report an
  // empty status.
  impl_->status.reset();
  return status;
}

// A second call does nothing, as the thread is no longer joinable; the destructor may thus follow
// an explicit Stop.
void ServiceLink::Stop() {
  if (!impl_->thread.joinable()) return;
  impl_->stopped = true;
  impl_->Shut();
  impl_->wake.notify_all();
  impl_->thread.join();
}

}  // namespace client
