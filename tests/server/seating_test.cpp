// Who sees and answers what, on the online platform itself: the frames a
// connection gets and the keys the game takes, for each kind of moment.
#include "server/seating.hpp"

#include <gtest/gtest.h>

#include "server/messages.hpp"
#include "server/online_platform.hpp"

namespace {

using server::Moment;
using server::Phase;
using server::Role;
using server::Seat;

const Seat kHost{1, Role::kHost, 0};
const Seat kSeat2{1, Role::kSeat, 2};
const Seat kSeat3{1, Role::kSeat, 3};
const Seat kSpectator{1, Role::kSpectator, 0};
constexpr platform::Key kEnter{platform::kEnter, 0};
constexpr platform::Key kLetterE{'E', 0};

Moment TurnOf(int country, bool computer = false) {
  return {Phase::kTurn, country, computer, "Land" + std::to_string(country), 1, 3, 4};
}

TEST(SeatingTest, WhoMayPressWhat) {
  struct Case {
    const char* what;
    Moment moment;
    Seat seat;
    platform::Key key;
    bool may;
  };
  const Case cases[] = {
      {"host sets up", {Phase::kSetup}, kHost, kLetterE, true},
      {"a seat does not", {Phase::kSetup}, kSeat2, kEnter, false},
      {"any player at a public prompt", {Phase::kPublic}, kSeat3, kEnter, true},
      {"the host too", {Phase::kPublic}, kHost, kLetterE, true},
      {"never a spectator", {Phase::kPublic}, kSpectator, kEnter, false},
      {"a seat in its own turn", TurnOf(2), kSeat2, kLetterE, true},
      {"not in another's", TurnOf(2), kSeat3, kEnter, false},
      {"nor the host", TurnOf(2), kHost, kEnter, false},
      {"a computer's turn is public", TurnOf(2, true), kSeat3, kEnter, true},
      {"Enter at the menu is anyone's", {Phase::kMenu}, kSeat3, kEnter, true},
      {"End at the menu only the host's", {Phase::kMenu}, kSeat3, kLetterE, false},
      {"the host ends", {Phase::kMenu}, kHost, kLetterE, true},
      {"nothing after the end", {Phase::kOver}, kHost, kEnter, false},
  };
  for (const Case& c : cases) EXPECT_EQ(server::MayPress(c.moment, c.seat, c.key), c.may) << c.what;
  EXPECT_EQ(server::WhyNot(TurnOf(2), kSeat3), "it is Land2's turn");
  EXPECT_EQ(server::WhyNot(TurnOf(2), kSpectator), "spectators watch; their keys do not count");
}

// A connection as the platform sees it: what it was sent.
class Recorded : public server::Viewer {
 public:
  void SendText(std::string text) override { texts.push_back(std::move(text)); }
  void SendFrame(std::string bytes) override { frames.push_back(*server::DecodeFrame(bytes)); }
  void Close(std::string reason) override { closed = reason; }
  std::vector<std::string> texts;
  std::vector<platform::Frame> frames;
  std::string closed;
};

platform::Frame FrameSaying(char c) {
  platform::Frame frame;
  frame.at(1, 1).ch = static_cast<uint8_t>(c);
  return frame;
}

class OnlinePlatformTest : public ::testing::Test {
 protected:
  std::shared_ptr<Recorded> Attach(const Seat& seat, const std::string& hash) {
    auto viewer = std::make_shared<Recorded>();
    online.Attach(viewer, {seat, hash, "Land" + std::to_string(seat.country)});
    return viewer;
  }
  server::OnlinePlatform online{[](const std::string&) { return int64_t{0}; }};
};

TEST_F(OnlinePlatformTest, ATurnsScreensGoOnlyToItsSeat) {
  const auto host = Attach(kHost, "h");
  const auto two = Attach(kSeat2, "2");
  const auto three = Attach(kSeat3, "3");
  const auto watching = Attach(kSpectator, "s");
  online.SetMoment(TurnOf(2));
  online.Present(FrameSaying('A'));
  online.Present(FrameSaying('B'));
  EXPECT_EQ(two->frames.back().at(1, 1).ch, 'B');
  for (const auto& other : {host, three, watching}) {
    for (const platform::Frame& frame : other->frames) {
      EXPECT_NE(frame.at(1, 1).ch, 'A');
      EXPECT_NE(frame.at(1, 1).ch, 'B');
    }
    EXPECT_EQ(other->frames.back().at(6, 3).ch, 'L') << "Land2 is playing its turn";
  }
  EXPECT_EQ(three->frames.size(), 2u) << "the waiting screen is sent once a turn";
  online.SetMoment({Phase::kPublic});
  online.Present(FrameSaying('C'));
  for (const auto& any : {host, two, three, watching})
    EXPECT_EQ(any->frames.back().at(1, 1).ch, 'C');
}

TEST_F(OnlinePlatformTest, KeysCountOnlyAtTheirSeatsPromptsAndOnce) {
  const auto two = Attach(kSeat2, "2");
  const auto three = Attach(kSeat3, "3");
  ASSERT_TRUE(online.WaitForKey(platform::Millis(0)) == false);  // the game is live now
  online.SetMoment(TurnOf(2));
  online.Type({three, {kSeat3, "3", "Land3"}, 1, kEnter});
  online.Type({two, {kSeat2, "2", "Land2"}, 1, kLetterE});
  online.Type({two, {kSeat2, "2", "Land2"}, 2, kEnter});
  EXPECT_EQ(online.PollKey(), kLetterE);
  online.KeyStored(*online.handed());
  online.handed().reset();
  // Sent again by a client that missed the acknowledgement.
  online.Type({two, {kSeat2, "2", "Land2"}, 2, kEnter});
  EXPECT_EQ(online.PollKey(), kEnter);
  online.KeyStored(*online.handed());
  online.handed().reset();
  EXPECT_EQ(online.PollKey(), std::nullopt);
  EXPECT_EQ(three->texts, (std::vector<std::string>{"refused 1 it is Land2's turn"}));
  EXPECT_EQ(two->texts, (std::vector<std::string>{"ack 1", "ack 2", "ack 2"}));
}

TEST_F(OnlinePlatformTest, ASeatOpenedAgainTakesOverAndItsOldKeysAreDropped) {
  const auto first = Attach(kSeat2, "2");
  online.SetMoment(TurnOf(2));
  online.Type({first, {kSeat2, "2", "Land2"}, 1, kEnter});
  const auto second = Attach(kSeat2, "2");
  EXPECT_EQ(first->closed, "this seat was opened on another device");
  ASSERT_FALSE(online.WaitForKey(platform::Millis(0)));
  EXPECT_EQ(online.PollKey(), std::nullopt) << "the first device's key";
  const auto watcher = Attach(kSpectator, "s");
  const auto another = Attach(kSpectator, "s");
  EXPECT_EQ(watcher->closed, "") << "spectators share their link";
}

TEST_F(OnlinePlatformTest, StoppingEndsTheGamesWait) {
  online.Stop();
  EXPECT_THROW(online.WaitForKey(std::nullopt), platform::InputClosed);
}

}  // namespace
