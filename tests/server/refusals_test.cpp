// What the game service refuses, each with a clear message, and without
// touching any game: links that open no seat, pages of other sites,
// malformed, oversized and binary messages, floods of keys, and files
// outside the page's folder. (Keys at another's prompt: online_game_test.)
#include <gtest/gtest.h>

#include <boost/beast/http.hpp>
#include <fstream>

#include "server/game_client.hpp"
#include "server/messages.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace server_testing;
namespace http = boost::beast::http;

class RefusalsTest : public ::testing::Test {
 protected:
  RefusalsTest() {
    std::filesystem::create_directories(site);
    std::ofstream(site + "/index.html") << "<!doctype html><title>page</title>";
    std::ofstream(folder.path().string() + "/secret.txt") << "not for the network";
  }

  // The refusal a message gets: the "closed ..." line before the connection ends.
  std::string RefusalOf(const std::vector<std::string>& messages) {
    GameClient client(server.port());
    EXPECT_TRUE(client.connected());
    for (const std::string& text : messages) client.Send(text);
    const auto closed = client.WaitFor("closed ", 5s);
    EXPECT_FALSE(client.Next(2s)) << "the connection stays open";
    EXPECT_TRUE(client.closed());
    return closed.value_or("");
  }

  // The status and body of GET target.
  std::pair<int, std::string> Get(const std::string& target) {
    boost::asio::io_context context;
    boost::beast::tcp_stream stream(context);
    stream.expires_after(5s);
    stream.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, "127.0.0.1");
    http::write(stream, request);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    return {response.result_int(), response.body()};
  }

  persistence_testing::TemporaryDirectory folder;
  std::string site = folder.path().string() + "/site";
  ServerProcess server{folder.path().string() + "/data", 1, {"--site", site}};
};

TEST_F(RefusalsTest, LinksThatOpenNoSeatAreRefused) {
  EXPECT_EQ(RefusalOf({"join 0123456789abcdef0123456789abcdef"}),
            "closed this link opens no seat of a game here");
  EXPECT_EQ(RefusalOf({"join"}), "closed this message is not understood");
  EXPECT_EQ(RefusalOf({"key 1 13 0"}), "closed a key before a seat: send join or new first");
}

TEST_F(RefusalsTest, MessagesOutsideTheProtocolEndTheConnection) {
  EXPECT_EQ(RefusalOf({"GET / HTTP/1.1"}), "closed this message is not understood");
  {
    GameClient client(server.port());
    client.Send("key 1 13 0", true);
    EXPECT_EQ(client.WaitFor("closed ", 5s), "closed messages to the game service are text");
  }
  GameClient oversized(server.port());
  oversized.Send(std::string(server::kLargestClientMessage + 1, 'k'));
  EXPECT_FALSE(oversized.WaitFor("", 5s));
  EXPECT_TRUE(oversized.closed());
  EXPECT_EQ(oversized.closeCode(), 1009) << "message too big";
}

TEST_F(RefusalsTest, AFloodOfKeysIsCutOff) {
  GameClient host(server.port());
  host.Send("new");
  ASSERT_TRUE(host.WaitFor("welcome host", 5s));
  // Far more keys than the rate allows, sent at once; numbers keep rising.
  for (int n = 1; n <= 200; ++n) host.Send(server::EncodeKeyMessage(n, {'x', 0}));
  EXPECT_EQ(host.WaitFor("closed ", 5s), "closed too many keys: at most 30 a second");
}

TEST_F(RefusalsTest, APageOfAnotherSiteMayNotOpenTheGameService) {
  GameClient foreign(server.port(), "http://evil.example");
  EXPECT_FALSE(foreign.connected());
  EXPECT_EQ(foreign.refusal(), "refused: a page from another site may not open games here\n");
  GameClient own(server.port(), "http://127.0.0.1:" + std::to_string(server.port()));
  EXPECT_TRUE(own.connected());
}

TEST_F(RefusalsTest, OnlyThePageFolderIsServed) {
  EXPECT_EQ(Get("/").first, 200);
  EXPECT_EQ(Get("/index.html?x=1").second, "<!doctype html><title>page</title>");
  for (const char* target : {"/../secret.txt", "/%2e%2e/secret.txt", "/./index.html", "/.hidden",
                             "//etc/passwd", "/missing.js", "/a\\..\\secret.txt"})
    EXPECT_EQ(Get(target).first, 404) << target;
}

}  // namespace
