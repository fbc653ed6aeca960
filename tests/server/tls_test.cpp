// The server over TLS: the page, the operators' endpoints and the game
// service on one port as HTTPS and WSS; clear refusals of certificate and
// key files it cannot use; and the terminal client joining an https://
// server it trusts through --ca, and refusing one it cannot verify.
#include <gtest/gtest.h>

#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>
#include <cstdio>
#include <fstream>

#include "platform/game_in_terminal.hpp"
#include "server/game_client.hpp"
#include "server/test_certificate.hpp"
#include "server/web_requests.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace server_testing;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// The server's exit status and what it said, for arguments that stop it at start.
std::pair<int, std::string> ServeFails(const std::vector<std::string>& args) {
  std::string command = std::string(IH_GAME_BINARY) + " --serve --port 0";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " 2>&1 </dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pipe ? pclose(pipe) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class TlsTest : public ::testing::Test {
 protected:
  persistence_testing::TemporaryDirectory folder;
  std::string dir = folder.path().string();
  CertificateFiles own = MakeCertificate(dir, "own");
};

TEST_F(TlsTest, ServesHttpsAndWssOnOnePort) {
  ServerProcess server(dir + "/data", 1, {"--tls-cert", own.certificate, "--tls-key", own.key});
  const Reply health = HttpGet(server.port(), "/healthz", own.certificate);
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, "ok\n");
  EXPECT_EQ(HttpGet(server.port(), "/healthz").status, 0) << "plain HTTP gets no answer";

  net::io_context context;
  net::ssl::context tls(net::ssl::context::tls_client);
  tls.load_verify_file(own.certificate);
  tls.set_verify_mode(net::ssl::verify_peer);
  websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws(context, tls);
  ws.next_layer().set_verify_callback(net::ssl::host_name_verification("127.0.0.1"));
  beast::get_lowest_layer(ws).expires_after(10s);
  beast::get_lowest_layer(ws).connect({net::ip::make_address("127.0.0.1"), server.port()});
  ws.next_layer().handshake(net::ssl::stream_base::client);
  ws.handshake("127.0.0.1:" + std::to_string(server.port()), "/play");
  ws.write(net::buffer(std::string("new")));
  beast::flat_buffer buffer;
  ws.read(buffer);
  EXPECT_EQ(beast::buffers_to_string(buffer.data()).rfind("host ", 0), 0u) << "a new game over WSS";
}

TEST_F(TlsTest, CertificateAndKeyFilesItCannotUseStopTheServerWithTheReason) {
  const CertificateFiles other = MakeCertificate(dir, "other");
  std::ofstream(dir + "/empty.pem");
  std::ofstream(dir + "/text.pem") << "not a certificate\n";
  const std::string missing = dir + "/missing.pem";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"--tls-cert", own.certificate}, 2, "--tls-cert and --tls-key go together"},
      {{"--tls-key", own.key}, 2, "--tls-cert and --tls-key go together"},
      {{"--tls-cert", missing, "--tls-key", own.key},
       1,
       "cannot read the TLS certificate '" + missing + "': No such file or directory"},
      {{"--tls-cert", own.certificate, "--tls-key", dir + "/empty.pem"},
       1,
       "cannot read the TLS key '" + dir + "/empty.pem': the file is empty"},
      {{"--tls-cert", dir + "/text.pem", "--tls-key", own.key},
       1,
       "the TLS certificate '" + dir + "/text.pem' is not a PEM certificate"},
      {{"--tls-cert", own.certificate, "--tls-key", own.certificate},
       1,
       "the TLS key '" + own.certificate + "' is not a PEM private key"},
      {{"--tls-cert", own.certificate, "--tls-key", other.key},
       1,
       "the TLS key '" + other.key + "' does not belong to the certificate"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--data", dir + "/data"});
    const auto [status, output] = ServeFails(args);
    EXPECT_EQ(status, c.status) << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    EXPECT_EQ(output.find("serving on"), std::string::npos) << output;
  }
}

TEST_F(TlsTest, TheTerminalClientJoinsAnHttpsServerItTrusts) {
  if (!testing_support::HavePseudoTerminals()) GTEST_SKIP() << "no pseudo-terminals here";
  ServerProcess server(dir + "/data", 1, {"--tls-cert", own.certificate, "--tls-key", own.key});
  const std::string address = "https://127.0.0.1:" + std::to_string(server.port()) + "/";
  {
    testing_support::GameSetup setup;
    setup.arguments = {"--join", address};
    setup.directory = dir;
    testing_support::GameInTerminal untrusted(setup);
    EXPECT_TRUE(untrusted.WaitForScreen("certificate verify failed", 10s))
        << "a self-signed server is not trusted by default";
    untrusted.Type("\x03");
    EXPECT_TRUE(untrusted.Ended(10s));
  }
  testing_support::GameSetup setup;
  setup.arguments = {"--join", address, "--ca", own.certificate, "--links", dir + "/links"};
  setup.directory = dir;
  testing_support::GameInTerminal trusted(setup);
  std::string links;
  for (int i = 0; i < 100 && links.empty(); ++i) {
    trusted.Settle(100ms);
    std::ifstream file(dir + "/links");
    std::getline(file, links);
  }
  EXPECT_EQ(links.rfind("host " + address + "#", 0), 0u) << links;
  trusted.Type("\x03");
  const std::optional<int> ended = trusted.Ended(10s);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0);
}

}  // namespace
