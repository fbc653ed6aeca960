/*
 * Accepts connections on one port and answers HTTP requests on them until one asks to become a
 * WebSocket for the game. Impl owns the listening socket and the event loop; for each client it
 * starts an HttpSession, which reads a request, answers it and reads again, or hands its stream to
 * StartConnection and ends. Sessions share the Service, whose draining flag turns upgrades away
 * and makes /readyz fail. Handlers run on the thread that calls Run, so a slow one holds up the
 * other clients.
 */
#include "server/web_server.hpp"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>
#include <csignal>
#include <thread>

#include "server/connection.hpp"
#include "server/service_log.hpp"
#include "server/static_files.hpp"
#include "server/tls.hpp"

namespace server {

namespace net = boost::asio;
namespace ssl = net::ssl;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kLargestRequestHeader = 8 * 1024;
// Read sets this anew for each request, so it also bounds how long a kept-alive connection may sit
// idle.
constexpr auto kRequestTime = std::chrono::seconds(30);
constexpr auto kDrainPoll = std::chrono::milliseconds(50);

// The request's Origin may open the game service when it is this server's
// own page (same host and port), or when there is none (a program, not a page).
bool OriginAllowed(const http::request<http::empty_body>& request) {
  const auto origin = request.find(http::field::origin);
  if (origin == request.end()) return true;
  const auto host = request.find(http::field::host);
  if (host == request.end()) return false;
  const std::string_view value = origin->value();
  const std::string_view hostName = host->value();
  // The texts are compared whole, port included: with Host "game:8080", an Origin naming "game"
  // without the port is refused.
  return value == "http://" + std::string(hostName) || value == "https://" + std::string(hostName);
}

// The client may be gone by now; the error code keeps that from throwing out of the accept
// handler.
std::string PeerOf(const tcp::socket& socket) {
  beast::error_code error;
  const tcp::endpoint peer = socket.remote_endpoint(error);
  return error ? "unknown" : peer.address().to_string();
}

// The operators' endpoints: the process is up, it takes games, what it counts.
std::optional<Response> Operations(const Request& request, const Service& service) {
  // An empty result means the request is not for these endpoints, and OnRead goes on to the site's
  // files.
  if (request.method() != http::verb::get && request.method() != http::verb::head)
    return std::nullopt;
  const std::string_view target = request.target();
  if (target == "/healthz") return PlainResponse(http::status::ok, "ok\n");
  if (target == "/readyz")
    return service.draining ? PlainResponse(http::status::service_unavailable, "draining\n")
                            : PlainResponse(http::status::ok, "ready\n");
  if (target != "/metrics") return std::nullopt;
  Response response = PlainResponse(http::status::ok, service.metrics.Render());
  response.set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
  return response;
}

// One client's HTTP connection, with one operation under way at a time. Each handler holds a
// shared pointer to the session, so it lives as long as something is pending and goes, closing its
// socket, when a handler starts nothing new. It must therefore be made with make_shared, and Start
// cannot be part of the constructor.
template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  HttpSession(Stream stream, Service& service, const WebSettings& settings, std::string peer)
      : stream_(std::move(stream)),
        service_(service),
        settings_(settings),
        peer_(std::move(peer)) {}

  void Start() {
    if constexpr (kTls) {
      beast::get_lowest_layer(stream_).expires_after(kRequestTime);
      stream_.async_handshake(
          ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code error) {
            if (error)
              return LogEvent("tls_refused", {{"peer", self->peer_}, {"why", error.message()}});
            self->Read();
          });
    } else {
      Read();
    }
  }

 private:
  void Read() {
    // A parser serves a single message, so each request gets a new one. The buffer stays, since it
    // may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kLargestRequestHeader);
    // A request that brings a body fails in the read, and OnRead answers it as a bad request.
    parser_->body_limit(0);
    beast::get_lowest_layer(stream_).expires_after(kRequestTime);
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                       self->OnRead(error);
                     });
  }

  void OnRead(beast::error_code error) {
    // The client closed between two requests, which is a normal end and needs no answer.
    if (error == http::error::end_of_stream) return Shut();
    if (error) return Answer(Refusal(http::status::bad_request, "bad request\n"));
    http::request<http::empty_body> request = parser_->release();
    if (beast::websocket::is_upgrade(request)) {
      // /play, or /play?game=KEY from a client behind a proxy routing by game.
      const std::string_view target = request.target();
      // For "/play?game=KEY" the '?' is at 5, leaving "/play"; without a '?' the whole target is
      // compared.
      if (target.substr(0, target.find('?')) != "/play")
        return Answer(Refusal(http::status::not_found, "the game service is at /play\n"));
      if (!OriginAllowed(request))
        return Answer(Refusal(http::status::forbidden,
                              "refused: a page from another site may not open games here\n"));
      if (service_.draining)
        return Answer(Refusal(http::status::service_unavailable,
                              "the server is stopping; try again in a moment\n"));
      // The deadline set by Read would otherwise still run and cut the game's connection after 30
      // seconds.
      beast::get_lowest_layer(stream_).expires_never();
      return StartConnection(std::move(stream_), std::move(request), service_, peer_);
    }
    if (auto answer = Operations(request, service_)) {
      // Answer looks at this flag to choose between reading another request and shutting the
      // connection.
      answer->keep_alive(request.keep_alive());
      if (request.method() == http::verb::head) answer->body().clear();
      return Answer(std::move(*answer));
    }
    Answer(ServeFile(settings_.site, request));
  }

  static Response Refusal(http::status status, std::string text) {
    return PlainResponse(status, std::move(text));
  }

  void Answer(Response response) {
    // The write only refers to the message, so the session keeps it until the handler has run.
    response_ = std::make_shared<Response>(std::move(response));
    http::async_write(stream_, *response_,
                      [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                        if (error || !self->response_->keep_alive()) return self->Shut();
                        self->Read();
                      });
  }

  // Over TLS the empty handler is there to keep the session alive until the closing exchange ends.
  // Plain TCP closes the sending side only, and the socket itself goes with the session.
  void Shut() {
    if constexpr (kTls) {
      stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
    } else {
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
  }

  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  std::shared_ptr<Response> response_;
  Service& service_;
  const WebSettings& settings_;
  const std::string peer_;
};

}  // namespace

struct WebServer::Impl {
  Impl(Lobby& lobby, Metrics& metrics, const WebSettings& settings)
      : service(lobby, metrics, settings.route, settings.perAddress),
        settings(settings),
        acceptor(context) {
    // Either path alone is enough to ask for TLS: MakeServerTls then throws on the empty one,
    // rather than the server starting without encryption.
    if (!settings.tlsCertificate.empty() || !settings.tlsKey.empty())
      tls = MakeServerTls(settings.tlsCertificate, settings.tlsKey);
    beast::error_code error;
    const auto address = net::ip::make_address(settings.bind, error);
    if (error) throw std::runtime_error("bad address '" + settings.bind + "' for --bind");
    const tcp::endpoint endpoint(address, settings.port);
    // Each step runs only if the ones before it succeeded, so error still holds the first failure
    // when it is reported. The address reuse option has to be set before bind to count.
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error)
      throw std::runtime_error("cannot listen on " + settings.bind + " port " +
                               std::to_string(settings.port) + ": " + error.message());
    metrics.ready = [this] { return !service.draining; };
  }

  // The hook set in the constructor points into this object, while the metrics belong to the
  // caller and may live longer.
  ~Impl() { service.metrics.ready = nullptr; }

  void Accept() {
    signals.async_wait([this](beast::error_code error, int) {
      if (!error) Drain();
    });
    AcceptNext();
  }

  void AcceptNext() {
    acceptor.async_accept(
        net::make_strand(context), [this](beast::error_code error, tcp::socket socket) {
          // Stop has closed the acceptor, so the chain of accepts ends here. A single failed
          // accept does not end it: the next one is asked for all the same.
          if (!acceptor.is_open()) return;
          if (!error) {
            std::string peer = PeerOf(socket);
            if (tls)
              std::make_shared<HttpSession<TlsStream>>(TlsStream(std::move(socket), *tls), service,
                                                       settings, std::move(peer))
                  ->Start();
            else
              std::make_shared<HttpSession<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)),
                                                               service, settings, std::move(peer))
                  ->Start();
          }
          AcceptNext();
        });
  }

  // Stops taking anything new, then tells every connection and waits
  // (bounded) for them to close. Every key is stored before it acts, so
  // there is nothing else to hand over; the lobby gives the games' leases up
  // once Run returns. Requests are still answered meanwhile, so that a
  // balancer reads /readyz turn false; every upgrade to the game service is
  // refused.
  void Drain() {
    // exchange gives the old value, so a second call does nothing. The flag is set before the
    // connections are told, so a client that comes straight back is refused.
    if (service.draining.exchange(true)) return;
    LogEvent("draining", {{"connections", std::to_string(service.connections.size())}});
    service.connections.ForEach([](Hangup& connection) {
      connection.Hold();
      connection.Restart("the server is stopping; your game waits for you and comes back");
    });
    WaitThen(
        settings.closeLimit, [this] { return service.connections.size() == 0; },
        [this] {
          LogEvent("drained", {{"connections_left", std::to_string(service.connections.size())}});
          context.stop();
        });
  }

  // Calls then() once done() holds or the limit has passed, looking every
  // few milliseconds; the network thread goes on meanwhile.
  struct Waiter : std::enable_shared_from_this<Waiter> {
    Waiter(net::io_context& context, std::chrono::milliseconds limit, std::function<bool()> done,
           std::function<void()> then)
        : timer(context),
          until(std::chrono::steady_clock::now() + limit),
          done(std::move(done)),
          then(std::move(then)) {}
    // done is asked first, so with no connections the drain ends at once. With the default limit
    // of 3000 ms and a look every 50 ms, there are at most about 60 waits.
    void Check() {
      if (done() || std::chrono::steady_clock::now() >= until) return then();
      timer.expires_after(kDrainPoll);
      timer.async_wait([self = shared_from_this()](beast::error_code error) {
        if (!error) self->Check();
      });
    }
    net::steady_timer timer;
    std::chrono::steady_clock::time_point until;
    std::function<bool()> done;
    std::function<void()> then;
  };

  void WaitThen(std::chrono::milliseconds limit, std::function<bool()> done,
                std::function<void()> then) {
    // Nobody else keeps the Waiter; its pending timer handler holds it until then() has been
    // called.
    std::make_shared<Waiter>(context, limit, std::move(done), std::move(then))->Check();
  }

  // The order matters, as members are destroyed in reverse: the context goes before settings and
  // service, so sessions still held by its pending handlers never outlive what they refer to.
  Service service;
  WebSettings settings;
  net::io_context context;
  tcp::acceptor acceptor;
  std::unique_ptr<ssl::context> tls;
  net::signal_set signals{context, SIGINT, SIGTERM};
};

WebServer::WebServer(Lobby& lobby, Metrics& metrics, const WebSettings& settings)
    : impl_(std::make_unique<Impl>(lobby, metrics, settings)) {}

WebServer::~WebServer() = default;

// Asks the socket rather than the settings, so that port 0 gives the port the system chose. It
// throws once Stop has closed the acceptor.
uint16_t WebServer::port() const {
  return impl_->acceptor.local_endpoint().port();
}

bool WebServer::tls() const {
  return impl_->tls != nullptr;
}

void WebServer::Run() {
  impl_->Accept();
  impl_->context.run();
}

// The work is posted because the acceptor may be touched only on the network thread. If Run has
// not begun, the request waits in the queue and ends it soon after it starts. Unlike Drain, this
// does not tell the connections or wait for them.
void WebServer::Stop() {
  net::post(impl_->context, [this] {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->context.stop();
  });
}

}  // namespace server
