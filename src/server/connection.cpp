#include "server/connection.hpp"

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <chrono>
#include <deque>

#include "server/compression.hpp"
#include "server/messages.hpp"
#include "server/web_server.hpp"

namespace server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

constexpr auto kSilence = std::chrono::seconds(60);
constexpr auto kTimeToTakeASeat = std::chrono::seconds(20);

// Keys beyond the rate are refused, and the connection with them.
class KeyRate {
 public:
  bool Take() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    allowance_ = std::min(kBurst, allowance_ + seconds * kKeysPerSecond);
    if (allowance_ < 1) return false;
    allowance_ -= 1;
    return true;
  }

 private:
  static constexpr double kBurst = 2 * kKeysPerSecond;
  double allowance_ = kBurst;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

class Connection : public Viewer, public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, Lobby& lobby, std::shared_ptr<AddressLimits> limits,
             std::string address)
      : ws_(std::move(socket)),
        seatDeadline_(ws_.get_executor()),
        lobby_(lobby),
        limits_(std::move(limits)),
        address_(std::move(address)),
        ticket_(limits_->Enter(address_)) {}
  ~Connection() override {
    if (game_) game_->Leave(this);
  }

  void Accept(Request upgrade) {
    ws_.read_message_max(kLargestClientMessage);
    // A peer that stops answering pings is gone (a dropped line, a closed
    // laptop): its seat is free for the player's next connection.
    websocket::stream_base::timeout timeout =
        websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeout.idle_timeout = kSilence;
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    ws_.set_option(FrameCompression(true));
    ws_.async_accept(upgrade, [self = shared_from_this()](beast::error_code error) {
      if (error) return;
      if (!self->ticket_)
        return self->Refuse("too many connections from your address: at most " +
                            std::to_string(self->limits_->rules().connections) + " at once");
      self->Read();
      self->seatDeadline_.expires_after(kTimeToTakeASeat);
      self->seatDeadline_.async_wait([self](beast::error_code waited) {
        if (!waited && !self->game_ && !self->closing_)
          self->Refuse("no seat was asked for in time");
      });
    });
  }

  void SendText(std::string text) override { Queue(false, std::move(text)); }
  void SendFrame(std::string bytes) override { Queue(true, std::move(bytes)); }
  void Close(std::string reason) override {
    net::post(ws_.get_executor(), [self = shared_from_this(), reason = std::move(reason)] {
      self->closing_ = true;
      self->Push(false, "closed " + reason);
    });
  }

 private:
  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      self->OnRead(error);
    });
  }

  void OnRead(beast::error_code error) {
    if (error) {
      seatDeadline_.cancel();
      if (game_) game_->Leave(this);
      return;
    }
    const std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    if (!ws_.got_text()) return Refuse("messages to the game service are text");
    const std::optional<ClientMessage> message = DecodeClientMessage(text);
    if (!message) return Refuse("this message is not understood");
    if (message->kind == ClientMessage::Kind::kKey)
      TakeKey(*message);
    else if (message->kind == ClientMessage::Kind::kLinks)
      game_ ? game_->SendLinks(*this, seated_.seat) : Refuse("ask for the links as the host");
    else
      TakeSeat(*message);
    if (!closing_) Read();
  }

  void TakeSeat(const ClientMessage& message) {
    if (game_) return Refuse("this connection has its seat already");
    try {
      if (message.kind == ClientMessage::Kind::kNew) {
        if (!limits_->TakeNewGame(address_))
          return Refuse("too many new games from your address: at most " +
                        std::to_string(limits_->rules().newGamesPerHour) +
                        " an hour; try again later");
        const auto made = lobby_.NewGame(message.turnLimit);
        if (const auto* why = std::get_if<std::string>(&made)) return Refuse(*why);
        Push(false, "host " + std::get<Found>(made).token);
        return SitDown(std::get<Found>(made));
      }
      auto found = lobby_.Find(message.token);
      if (const auto* why = std::get_if<std::string>(&found)) return Refuse(*why);
      SitDown(std::get<Found>(found));
    } catch (const StoreError&) {
      Refuse("the server cannot open games now");
    }
  }

  void SitDown(const Found& found) {
    seatDeadline_.cancel();
    game_ = found.game;
    seated_ = {found.seat, found.hash, {}};
    game_->Join(shared_from_this(), found.seat, found.hash, found.token);
  }

  void TakeKey(const ClientMessage& message) {
    if (!game_) return Refuse("a key before a seat: send join or new first");
    if (!rate_.Take()) return Refuse("too many keys: at most 30 a second");
    if (message.number <= lastNumber_)
      return SendText("refused " + std::to_string(message.number) + " key numbers must rise");
    lastNumber_ = message.number;
    game_->Type({weak_from_this(), seated_, message.number, message.key});
  }

  // A refusal ends the connection: what sent it is not a well-behaved client.
  void Refuse(const std::string& why) {
    closing_ = true;
    Push(false, "closed " + why);
  }

  void Queue(bool binary, std::string bytes) {
    net::post(ws_.get_executor(),
              [self = shared_from_this(), binary, bytes = std::move(bytes)]() mutable {
                self->Push(binary, std::move(bytes));
              });
  }

  // Only the newest frame matters: a slow connection skips the frames it
  // had no time for, so what waits for it stays small. A download (its
  // first byte zero, where a frame has the cursor's row) is never skipped.
  void Push(bool binary, std::string bytes) {
    if (closed_) return;
    const auto isFrame = [](bool b, const std::string& m) { return b && !m.empty() && m[0] != 0; };
    if (isFrame(binary, bytes))
      std::erase_if(outbox_, [&](const Outgoing& o) { return isFrame(o.binary, o.bytes); });
    outbox_.push_back({binary, std::move(bytes)});
    if (!inFlight_) WriteNext();
  }

  struct Outgoing {
    bool binary;
    std::string bytes;
  };

  void WriteNext() {
    if (outbox_.empty()) {
      if (closing_ && !closed_) CloseNow();
      return;
    }
    inFlight_ = std::move(outbox_.front());
    outbox_.pop_front();
    ws_.binary(inFlight_->binary);
    ws_.async_write(net::buffer(inFlight_->bytes),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      self->inFlight_.reset();
                      if (error) {
                        self->closed_ = true;
                        self->outbox_.clear();
                        return;
                      }
                      self->WriteNext();
                    });
  }

  void CloseNow() {
    closed_ = true;
    if (game_) game_->Leave(this);
    ws_.async_close(websocket::close_code::policy_error,
                    [self = shared_from_this()](beast::error_code) {});
  }

  websocket::stream<beast::tcp_stream> ws_;
  net::steady_timer seatDeadline_;
  beast::flat_buffer buffer_;
  Lobby& lobby_;
  std::shared_ptr<AddressLimits> limits_;
  std::string address_;
  std::shared_ptr<void> ticket_;  // its place among its address's connections
  std::shared_ptr<OnlineGame> game_;
  Seated seated_;
  int64_t lastNumber_ = 0;
  KeyRate rate_;
  std::deque<Outgoing> outbox_;
  std::optional<Outgoing> inFlight_;
  bool closing_ = false;
  bool closed_ = false;
};

}  // namespace

void StartConnection(tcp::socket socket, Request upgrade, Lobby& lobby,
                     const std::shared_ptr<AddressLimits>& limits) {
  beast::error_code error;
  const auto peer = socket.remote_endpoint(error);
  if (error) return;
  std::make_shared<Connection>(std::move(socket), lobby, limits, peer.address().to_string())
      ->Accept(std::move(upgrade));
}

}  // namespace server
