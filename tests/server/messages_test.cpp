/*
 * Checks the text and byte formats that clients and server exchange, and the tokens that open a
 * seat. Messages are decoded from literal text and also from the server's own encoders, so the two
 * directions are held to the same format. The refusals matter as much as the accepted forms: the
 * decoder has to take one exact spelling of a message and return nothing for a near miss.
 */
#include "server/messages.hpp"

#include <gtest/gtest.h>

#include "server/tokens.hpp"

namespace {

using server::ClientMessage;
using server::DecodeClientMessage;

// A bare "new" means no turn limit and decodes as 0. The longest limit is 2592000 seconds, which
// is 30 days of 86400 seconds.
TEST(ClientMessageTest, DecodesEveryMessage) {
  EXPECT_EQ(DecodeClientMessage("new")->kind, ClientMessage::Kind::kNew);
  EXPECT_EQ(DecodeClientMessage("new")->turnLimit, 0);
  EXPECT_EQ(DecodeClientMessage("new 1800")->turnLimit, 1800);
  EXPECT_EQ(DecodeClientMessage("new 2592000")->turnLimit, server::kLongestTurnLimit);
  EXPECT_EQ(DecodeClientMessage(server::EncodeNewMessage(90))->turnLimit, 90);
  EXPECT_EQ(DecodeClientMessage("links")->kind, ClientMessage::Kind::kLinks);
  const auto join = DecodeClientMessage("join 0123456789abcdef0123456789abcdef");
  ASSERT_TRUE(join);
  EXPECT_EQ(join->token, "0123456789abcdef0123456789abcdef");
  const auto key = DecodeClientMessage("key 12 13 0");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->number, 12);
  EXPECT_EQ(key->key, (platform::Key{13, 0}));
  EXPECT_EQ(DecodeClientMessage("key 1 0 72")->key, (platform::Key{0, 72}));
}

// The near misses vary one thing at a time: a missing or extra field, a doubled or trailing space,
// a sign, a leading zero, upper case, or a value just out of range. A token one digit short is
// refused, and so is a key code of 256. 9007199254740993 is 2^53 + 1, which a double cannot hold
// exactly.
TEST(ClientMessageTest, RefusesEverythingElse) {
  for (const char* text : {"",
                           " ",
                           "new ",
                           "new x",
                           "new 0",
                           "new 060",
                           "new -60",
                           "new 2592001",
                           "new 60 60",
                           "links ",
                           "links 1",
                           "NEW",
                           "join",
                           "join 0123456789abcdef0123456789abcde",
                           "join 0123456789ABCDEF0123456789ABCDEF",
                           "join 0123456789abcdef0123456789abcdef ",
                           "join  0123456789abcdef0123456789abcdef",
                           "key",
                           "key 1 13",
                           "key 0 13 0",
                           "key -1 13 0",
                           "key 01 13 0",
                           "key 1 256 0",
                           "key 1 13 256",
                           "key 1 13 0 0",
                           "key 1  13 0",
                           "key 1 +13 0",
                           "key 1 -0 72",
                           "key 9007199254740993 13 0",
                           "key 1 13 0\n",
                           "hello"})
    EXPECT_FALSE(DecodeClientMessage(text)) << "'" << text << "'";
  EXPECT_FALSE(DecodeClientMessage(std::string(server::kLargestClientMessage + 1, 'k')));
}

// Key code 200 lies above 127, so a decoder that went through signed bytes would fail here.
TEST(ClientMessageTest, KeyMessagesRoundTrip) {
  const auto key = DecodeClientMessage(server::EncodeKeyMessage(77, {200, 0}));
  ASSERT_TRUE(key);
  EXPECT_EQ(key->number, 77);
  EXPECT_EQ(key->key, (platform::Key{200, 0}));
}

TEST(FrameMessageTest, RoundTripsAndRefusesOtherSizes) {
  platform::Frame frame;
  // A cell and a cursor away from the origin, with unlike values, make swapped or shifted fields
  // show up after decoding.
  frame.at(25, 80) = {219, 14, 1};
  frame.cursorRow = 12;
  frame.cursorColumn = 40;
  const std::string bytes = server::EncodeFrame(frame);
  EXPECT_EQ(bytes.size(), server::kFrameBytes);
  const auto back = server::DecodeFrame(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->cells, frame.cells);
  EXPECT_EQ(back->cursorColumn, 40);
  // One byte short is refused by size. The zero-filled text on the next line has the right size,
  // so it must be refused for its content.
  EXPECT_FALSE(server::DecodeFrame(bytes.substr(1)));
  EXPECT_FALSE(server::DecodeFrame(std::string(server::kFrameBytes, '\0')));
}

// Equal tokens must hash alike, since a seat is looked up by the hash. The hash is 64 characters
// whatever the token.
TEST(TokenTest, TokensAreFreshHexAndOnlyTheirHashIsKept) {
  const std::string a = server::NewToken();
  const std::string b = server::NewToken();
  EXPECT_TRUE(server::IsTokenText(a));
  EXPECT_NE(a, b);
  EXPECT_EQ(server::HashToken(a).size(), 64u);
  EXPECT_EQ(server::HashToken(a), server::HashToken(a));
  EXPECT_NE(server::HashToken(a), server::HashToken(b));
  EXPECT_EQ(server::HashToken(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
