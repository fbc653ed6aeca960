#include "server/web_requests.hpp"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>

namespace server_testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

template <class Stream>
Reply Ask(Stream& stream, const std::string& target) {
  http::request<http::empty_body> request{http::verb::get, target, 11};
  request.set(http::field::host, "127.0.0.1");
  beast::error_code error;
  http::write(stream, request, error);
  if (error) return {};
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response, error);
  if (error) return {};
  // Any complete response gets here, so a 404 keeps its own status, type and body.
  return {static_cast<int>(response.result_int()), std::string(response[http::field::content_type]),
          response.body()};
}

}  // namespace

Reply HttpGet(uint16_t port, const std::string& target, const std::string& ca) {
  net::io_context context;
  const net::ip::tcp::endpoint server(net::ip::make_address("127.0.0.1"), port);
  beast::error_code error;
  if (ca.empty()) {
    beast::tcp_stream stream(context);
    stream.expires_after(std::chrono::seconds(5));
    stream.connect(server, error);
    return error ? Reply{} : Ask(stream, target);
  }
  net::ssl::context tls(net::ssl::context::tls_client);
  // Unlike the network steps, this call takes no error code: a file that cannot be loaded throws.
  tls.load_verify_file(ca);
  tls.set_verify_mode(net::ssl::verify_peer);
  beast::ssl_stream<beast::tcp_stream> stream(context, tls);
  stream.set_verify_callback(net::ssl::host_name_verification("127.0.0.1"));
  beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(5));
  beast::get_lowest_layer(stream).connect(server, error);
  if (!error) stream.handshake(net::ssl::stream_base::client, error);
  return error ? Reply{} : Ask(stream, target);
}

}  // namespace server_testing
