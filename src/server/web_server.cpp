#include "server/web_server.hpp"

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <csignal>

#include "server/connection.hpp"
#include "server/static_files.hpp"

namespace server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kLargestRequestHeader = 8 * 1024;
constexpr auto kRequestTime = std::chrono::seconds(30);

// The request's Origin may open the game service when it is this server's
// own page (same host and port), or when there is none (a program, not a page).
bool OriginAllowed(const http::request<http::empty_body>& request) {
  const auto origin = request.find(http::field::origin);
  if (origin == request.end()) return true;
  const auto host = request.find(http::field::host);
  if (host == request.end()) return false;
  const std::string_view value = origin->value();
  const std::string_view hostName = host->value();
  return value == "http://" + std::string(hostName) || value == "https://" + std::string(hostName);
}

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, Lobby& lobby, const WebSettings& settings,
              const std::shared_ptr<AddressLimits>& limits)
      : stream_(std::move(socket)), lobby_(lobby), settings_(settings), limits_(limits) {}

  void Read() {
    parser_.emplace();
    parser_->header_limit(kLargestRequestHeader);
    parser_->body_limit(0);
    stream_.expires_after(kRequestTime);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
  }

 private:
  void OnRead(beast::error_code error) {
    if (error == http::error::end_of_stream) return Shut();
    if (error) return Answer(Refusal(http::status::bad_request, "bad request\n"));
    http::request<http::empty_body> request = parser_->release();
    if (beast::websocket::is_upgrade(request)) {
      if (request.target() != "/play")
        return Answer(Refusal(http::status::not_found, "the game service is at /play\n"));
      if (!OriginAllowed(request))
        return Answer(Refusal(http::status::forbidden,
                              "refused: a page from another site may not open games here\n"));
      stream_.expires_never();
      return StartConnection(stream_.release_socket(), std::move(request), lobby_, limits_);
    }
    Answer(ServeFile(settings_.site, request));
  }

  static Response Refusal(http::status status, std::string text) {
    return PlainResponse(status, std::move(text));
  }

  void Answer(Response response) {
    response_ = std::make_shared<Response>(std::move(response));
    http::async_write(stream_, *response_,
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                        if (error || !self->response_->keep_alive()) return self->Shut();
                        self->Read();
                      });
  }

  void Shut() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  std::shared_ptr<Response> response_;
  Lobby& lobby_;
  const WebSettings& settings_;
  std::shared_ptr<AddressLimits> limits_;
};

}  // namespace

struct WebServer::Impl {
  Impl(Lobby& lobby, const WebSettings& settings)
      : lobby(lobby), settings(settings), acceptor(context) {
    beast::error_code error;
    const auto address = net::ip::make_address(settings.bind, error);
    if (error) throw std::runtime_error("bad address '" + settings.bind + "' for --bind");
    const tcp::endpoint endpoint(address, settings.port);
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(net::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(net::socket_base::max_listen_connections, error);
    if (error)
      throw std::runtime_error("cannot listen on " + settings.bind + " port " +
                               std::to_string(settings.port) + ": " + error.message());
  }

  void Accept() {
    signals.async_wait([this](beast::error_code error, int) {
      if (error) return;
      beast::error_code ignored;
      acceptor.close(ignored);
      context.stop();
    });
    AcceptNext();
  }

  void AcceptNext() {
    acceptor.async_accept(
        net::make_strand(context), [this](beast::error_code error, tcp::socket socket) {
          if (!acceptor.is_open()) return;
          if (!error)
            std::make_shared<HttpSession>(std::move(socket), lobby, settings, limits)->Read();
          AcceptNext();
        });
  }

  Lobby& lobby;
  WebSettings settings;
  std::shared_ptr<AddressLimits> limits = std::make_shared<AddressLimits>(settings.perAddress);
  net::io_context context;
  tcp::acceptor acceptor;
  net::signal_set signals{context, SIGINT, SIGTERM};
};

WebServer::WebServer(Lobby& lobby, const WebSettings& settings)
    : impl_(std::make_unique<Impl>(lobby, settings)) {}

WebServer::~WebServer() = default;

uint16_t WebServer::port() const {
  return impl_->acceptor.local_endpoint().port();
}

void WebServer::Run() {
  impl_->Accept();
  impl_->context.run();
}

void WebServer::Stop() {
  net::post(impl_->context, [this] {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->context.stop();
  });
}

}  // namespace server
