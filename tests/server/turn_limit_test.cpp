// The turn limit and the waiting screen's clock on the online platform: a
// prompt nobody answers gets the limit's key after the limit (never during
// the set-up or after the end), a yes-or-no question that Enter does not
// answer gets No, an amount nought, and a player's own key ends the lapse.
#include <gtest/gtest.h>

#include <future>

#include "server/messages.hpp"
#include "server/online_platform.hpp"
#include "server/seating.hpp"

namespace {

using namespace std::chrono_literals;
using server::Moment;
using server::Phase;
using server::Role;
using server::Seat;

constexpr platform::Key kEnter{platform::kEnter, 0};
constexpr platform::Key kNo{'n', 0};
constexpr platform::Key kZero{'0', 0};
const Seat kSeat2{1, Role::kSeat, 2};

Moment TurnOf(int country) {
  return {Phase::kTurn, country, false, "Land" + std::to_string(country), 1, 3, 4};
}

platform::Frame FrameSaying(char c) {
  platform::Frame frame;
  frame.at(1, 1).ch = static_cast<uint8_t>(c);
  return frame;
}

class Watching : public server::Viewer {
 public:
  void SendText(std::string text) override { texts.push_back(std::move(text)); }
  void SendFrame(std::string bytes) override { frames.push_back(*server::DecodeFrame(bytes)); }
  void Close(std::string) override {}
  std::vector<std::string> texts;
  std::vector<platform::Frame> frames;
};

// The text of a row of a frame, without its trailing blanks.
std::string Row(const platform::Frame& frame, int row) {
  std::string text;
  for (int c = 1; c <= platform::kColumns; ++c) text += static_cast<char>(frame.at(row, c).ch);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class TurnLimitTest : public ::testing::Test {
 protected:
  TurnLimitTest() { online.SetTurnLimit(kLimit); }
  // The key the game takes at its next prompt: waits as the game does.
  std::optional<platform::Key> NextKey() {
    online.WaitForKey(std::nullopt);
    const auto key = online.PollKey();
    if (online.handed()) {
      online.KeyStored(*online.handed());
      online.handed().reset();
    }
    return key;
  }
  static constexpr auto kLimit = 150ms;
  server::OnlinePlatform online{[](const std::string&) { return int64_t{0}; }};
};

TEST_F(TurnLimitTest, AnUnansweredPromptGetsEnterAfterTheLimitAsFromNoSeat) {
  for (const Moment& moment : {Moment{.phase = Phase::kPublic}, TurnOf(2), Moment{Phase::kMenu}}) {
    online.SetMoment(moment);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(online.PollKey(), std::nullopt);
    online.WaitForKey(std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - before, kLimit);
    EXPECT_EQ(online.PollKey(), kEnter);
    ASSERT_TRUE(online.handed());
    EXPECT_EQ(online.handed()->seated.hash, "") << "it is no seat's key";
    online.handed().reset();
  }
}

TEST_F(TurnLimitTest, TheSetUpAndTheEndWaitForAPlayer) {
  const auto viewer = std::make_shared<Watching>();
  online.Attach(viewer, {{1, Role::kHost, 0}, "h", ""});
  for (const Phase phase : {Phase::kSetup, Phase::kOver}) {
    online.SetMoment({phase});
    auto waited = std::async(std::launch::async, [this] { return NextKey(); });
    EXPECT_EQ(waited.wait_for(4 * kLimit), std::future_status::timeout) << static_cast<int>(phase);
    if (phase == Phase::kSetup) {
      online.Type({viewer, {{1, Role::kHost, 0}, "h", ""}, 1, {'E', 0}});
      EXPECT_EQ(waited.get(), (platform::Key{'E', 0}));
    } else {
      online.Stop();
      EXPECT_THROW(waited.get(), platform::InputClosed);
    }
  }
}

TEST_F(TurnLimitTest, EnterThatChangesNothingIsFollowedByNoThenNoughtAndAPlayersKeyEndsTheLapse) {
  const auto seat = std::make_shared<Watching>();
  online.Attach(seat, {kSeat2, "2", "Land2"});
  online.SetMoment(TurnOf(2));
  online.Present(FrameSaying('Q'));  // a yes-or-no question
  EXPECT_EQ(NextKey(), kEnter);
  EXPECT_EQ(NextKey(), kNo) << "the screen did not change at Enter";
  online.Present(FrameSaying('N'));  // the answer echoed
  EXPECT_EQ(NextKey(), kEnter);
  online.Present(FrameSaying('A'));  // an amount
  EXPECT_EQ(NextKey(), kEnter);
  EXPECT_EQ(NextKey(), kNo);
  EXPECT_EQ(NextKey(), kZero);
  online.Present(FrameSaying('0'));
  EXPECT_EQ(NextKey(), kEnter);
  online.Present(FrameSaying('R'));  // the next page
  online.Type({seat, {kSeat2, "2", "Land2"}, 1, {'5', 0}});
  EXPECT_EQ(NextKey(), (platform::Key{'5', 0}));
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(NextKey(), kEnter);
  EXPECT_GE(std::chrono::steady_clock::now() - before, kLimit) << "back: the whole limit again";
}

TEST(WaitingScreenTest, SaysHowLongThePromptHasWaitedAndTheLimit) {
  const std::pair<int64_t, const char*> durations[] = {
      {0, "less than a minute"}, {59, "less than a minute"},  {60, "1 minute"},
      {119, "1 minute"},         {3599, "59 minutes"},        {3600, "1 hour"},
      {3660, "1 hour 1 minute"}, {7320, "2 hours 2 minutes"}, {86400, "1 day"},
      {90000, "1 day 1 hour"},   {30 * 86400, "30 days"}};
  for (const auto& [seconds, said] : durations)
    EXPECT_EQ(server::SayDuration(std::chrono::seconds(seconds)), said) << seconds;
  const platform::Frame limited =
      server::WaitingScreen(TurnOf(2), {{"Land2", "Land3"}, std::chrono::seconds(125), 1800s});
  EXPECT_EQ(Row(limited, 7), "  Its prompt has waited 2 minutes.");
  EXPECT_EQ(Row(limited, 8), "  After 30 minutes without a key, the game presses Enter.");
  EXPECT_EQ(Row(limited, 14), "    Land3");
  const platform::Frame unlimited = server::WaitingScreen(TurnOf(2), {{}, 0s, 0s});
  EXPECT_EQ(Row(unlimited, 8), "");
}

TEST(WaitingScreenTest, ShowsWhoComesAndGoes) {
  server::OnlinePlatform online{[](const std::string&) { return int64_t{0}; }};
  const auto three = std::make_shared<Watching>();
  online.SetMoment(TurnOf(2));
  online.Attach(three, {{1, Role::kSeat, 3}, "3", "Land3"});
  EXPECT_EQ(Row(three->frames.back(), 13), "    Land3");
  {
    const auto two = std::make_shared<Watching>();
    online.Attach(two, {kSeat2, "2", "Land2"});
    EXPECT_EQ(Row(three->frames.back(), 13), "    Land2");
    online.Detach(two.get());
  }
  EXPECT_EQ(Row(three->frames.back(), 13), "    Land3");
  EXPECT_EQ(Row(three->frames.back(), 14), "");
  EXPECT_EQ(three->frames.size(), 3u) << "sent again only when it changed";
}

}  // namespace
