// The host's screen of links: every link whole on the screen with its
// country's name, on two rows while they fit and on one row each for a
// game of nine seats.
#include "client/links_screen.hpp"

#include <gtest/gtest.h>

namespace {

std::string Row(const platform::Frame& frame, int row) {
  std::string text;
  for (int c = 1; c <= platform::kColumns; ++c) text += static_cast<char>(frame.at(row, c).ch);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

const std::string kUrl = "http://127.0.0.1:42000/#0123456789abcdef0123456789abcdef";

TEST(LinksScreenTest, NamesEveryLinkAndKeepsItWhole) {
  const platform::Frame few =
      client::LinksScreen({"host " + kUrl, "seat 2 Brant " + kUrl, "spectator " + kUrl});
  EXPECT_EQ(Row(few, 7), "  You, the host");
  EXPECT_EQ(Row(few, 8), "    " + kUrl);
  EXPECT_EQ(Row(few, 9), "  Brant (seat 2)");
  EXPECT_EQ(Row(few, 11), "  Spectators");
  EXPECT_EQ(Row(few, 12), "    " + kUrl);
  EXPECT_EQ(Row(few, 24), "  F2 shows these links again.");

  std::vector<std::string> nine{"host " + kUrl};
  for (int seat = 1; seat <= 9; ++seat)
    nine.push_back("seat " + std::to_string(seat) + " Land" + std::to_string(seat) + " " + kUrl);
  nine.push_back("spectator " + kUrl);
  const platform::Frame many = client::LinksScreen(nine);
  EXPECT_EQ(Row(many, 7), "  You, the host" + std::string(9, ' ') + kUrl);
  EXPECT_EQ(Row(many, 16), "  Land9 (seat 9)" + std::string(8, ' ') + kUrl);
  EXPECT_EQ(Row(many, 17), "  Spectators" + std::string(12, ' ') + kUrl);
}

}  // namespace
