/*
 * Runs WebSocket connections over plain TCP or TLS, from the handshake to the close. OnRead
 * decodes a message, passes it to TakeSeat, TakeKey or the game, and then starts the next read.
 * Outgoing messages go through Push into one outbox, which WriteNext empties one write at a time.
 * Calls from a game or a stopping server are posted to the stream's executor, where the read,
 * write and timer handlers run too. Once closing_ is set a last message is on its way; once
 * closed_ is set Push takes nothing more. Pending handlers hold shared pointers, and these keep a
 * connection alive.
 */
#include "server/connection.hpp"

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <deque>

#include "server/compression.hpp"
#include "server/messages.hpp"
#include "server/service_log.hpp"
#include "server/web_server.hpp"

namespace server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

constexpr auto kSilence = std::chrono::seconds(60);
constexpr auto kTimeToTakeASeat = std::chrono::seconds(20);
// A write the peer has not taken in this time: it has stopped reading.
constexpr auto kWriteStall = std::chrono::seconds(20);
// Messages waiting for a connection beyond the frame it skips to: a peer
// that lets more pile up is not reading, and is dropped.
constexpr size_t kMostWaiting = 256;

// Keys beyond the rate are refused, and the connection with them.
class KeyRate {
 public:
  // The allowance grows with the time since the last call, up to two seconds' worth of keys, and a
  // key spends one. Fractions stay in allowance_, so moving last_ on at a refusal loses nothing.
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

const char* RoleName(Role role) {
  switch (role) {
    case Role::kHost:
      return "host";
    case Role::kSeat:
      return "seat";
    case Role::kSpectator:
      return "spectator";
  }
  return "unknown";
}

// Next is the stream beneath the WebSocket. An instance must be owned by a shared_ptr before
// Accept is called, since its handlers use shared_from_this.
template <class Next>
class Connection : public Viewer,
                   public Hangup,
                   public std::enable_shared_from_this<Connection<Next>> {
 public:
  // The ticket is made from service_ and peer_, so both must stay declared before ticket_. It is
  // null when the address has its most connections, which Accept looks at later.
  Connection(Next next, Service& service, std::string peer)
      : ws_(std::move(next)),
        seatDeadline_(ws_.get_executor()),
        writeDeadline_(ws_.get_executor()),
        service_(service),
        peer_(std::move(peer)),
        ticket_(service_.limits->Enter(peer_)) {}
  // The game gets a raw pointer, as no shared one can be made in a destructor. OnRead, DropSlow or
  // CloseNow may have called Leave before, so it has to bear a repeat. Only an accepted connection
  // was added to the gauge, so only that one is subtracted.
  ~Connection() override {
    if (game_) game_->Leave(this);
    service_.connections.Remove(this);
    if (accepted_) {
      service_.metrics.connections.fetch_sub(1);
      LogEvent("connection_closed", {{"peer", peer_}, {"game", GameText()}});
    }
  }

  void Accept(Request upgrade) {
    ws_.read_message_max(kLargestClientMessage);
    // A peer that stops answering pings is gone (a dropped line, a closed
    // laptop): its seat is free for the player's next connection.
    websocket::stream_base::timeout timeout =
        websocket::stream_base::timeout::suggested(beast::role_type::server);
    // With pings on, Beast sends one after half this time without traffic, here 30 seconds, and
    // ends the connection when the whole 60 pass in silence.
    timeout.idle_timeout = kSilence;
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    ws_.set_option(FrameCompression(true));
    ws_.async_accept(upgrade, [self = this->shared_from_this()](beast::error_code error) {
      if (error) return;
      // The refusal waits for the handshake, because only an open WebSocket can carry the reason
      // to the client.
      if (!self->ticket_)
        return self->Refuse("too many connections from your address: at most " +
                            std::to_string(self->service_.limits->rules().connections) +
                            " at once");
      self->accepted_ = true;
      self->service_.metrics.connections.fetch_add(1);
      self->service_.metrics.connectionsOpened.fetch_add(1);
      self->service_.connections.Add(self.get(), self);
      LogEvent("connection_opened", {{"peer", self->peer_}});
      self->Read();
      self->seatDeadline_.expires_after(kTimeToTakeASeat);
      self->seatDeadline_.async_wait([self](beast::error_code waited) {
        // Cancelling cannot call back a handler that is already queued, so the seat and the
        // closing state are looked at again here.
        if (!waited && !self->game_ && !self->closing_)
          self->Refuse("no seat was asked for in time");
      });
    });
  }

  void SendText(std::string text) override { Queue(false, std::move(text)); }
  void SendFrame(std::string bytes) override { Queue(true, std::move(bytes)); }
  void Close(std::string reason) override {
    net::post(ws_.get_executor(), [self = this->shared_from_this(), reason = std::move(reason)] {
      // Set before the push, so that WriteNext closes the connection once the outbox is empty.
      // Messages already waiting still go out ahead of the reason.
      self->closing_ = true;
      self->Push(false, "closed " + reason);
    });
  }
  void Restart(std::string reason) override {
    net::post(ws_.get_executor(), [self = this->shared_from_this(), reason = std::move(reason)] {
      self->closing_ = true;
      // Other closes started here keep the default code, policy_error (1008); this one sends
      // service_restart (1012).
      self->closeCode_ = websocket::close_code::service_restart;
      self->Push(false, "restarting " + reason);
    });
  }
  // Reading goes on while held, but what arrives is dropped. Beast handles pongs and close frames
  // only inside a read, so stopping the reads would leave them unnoticed.
  void Hold() override {
    net::post(ws_.get_executor(), [self = this->shared_from_this()] { self->held_ = true; });
  }

 private:
  void Read() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](
                                beast::error_code error, std::size_t) { self->OnRead(error); });
  }

  void OnRead(beast::error_code error) {
    if (error) {
      // The waiting timer holds a shared pointer to this connection; cancelling it frees the
      // connection now and not up to 20 seconds later.
      seatDeadline_.cancel();
      if (game_) game_->Leave(this);
      return;
    }
    const std::string text = beast::buffers_to_string(buffer_.data());
    // async_read appends to the buffer, so without this the next message would be joined to this
    // one.
    buffer_.consume(buffer_.size());
    // No further read is started here: async_close itself reads on until the peer's close frame.
    if (closing_) return;
    if (held_) return Read();  // the server is stopping: the key waits for the next one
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
    if (service_.draining) return Refuse("the server is stopping; try again in a moment");
    try {
      if (message.kind == ClientMessage::Kind::kNew) {
        // Spent before the lobby is asked, so an attempt the lobby then turns down also counts
        // toward the hour.
        if (!service_.limits->TakeNewGame(peer_))
          return Refuse("too many new games from your address: at most " +
                        std::to_string(service_.limits->rules().newGamesPerHour) +
                        " an hour; try again later");
        const auto made = service_.lobby.NewGame(message.turnLimit);
        if (const auto* why = std::get_if<std::string>(&made)) return Refuse(*why);
        NameTheGame(std::get<Found>(made).seat.game);
        Push(false, "host " + std::get<Found>(made).token);
        return SitDown(std::get<Found>(made));
      }
      // Asked before the lookup, so an address over its limit gets the same answer for a right
      // link as for a wrong one. A link that opens a seat costs nothing; a miss costs one guess.
      if (!service_.guesses.Allowed(peer_)) {
        service_.metrics.guessesLimited.fetch_add(1);
        return Refuse("too many links that open no seat came from this address; wait a minute");
      }
      auto found = service_.lobby.Find(message.token);
      if (const auto* why = std::get_if<std::string>(&found)) {
        service_.guesses.Missed(peer_);
        return Refuse(*why);
      }
      NameTheGame(std::get<Found>(found).seat.game);
      SitDown(std::get<Found>(found));
    } catch (const StoreError&) {
      Refuse("the server cannot open games now");
    }
  }

  // Behind a proxy the client learns the game's key before anything else,
  // so that its links and its next connections come back to this server.
  void NameTheGame(int64_t game) {
    // With the route "a" and game 7 the client receives "game a-7".
    if (!service_.route.empty()) Push(false, "game " + service_.route + "-" + std::to_string(game));
  }

  void SitDown(const Found& found) {
    seatDeadline_.cancel();
    // Set before the log line, since GameText reads it and would otherwise say "none".
    game_ = found.game;
    seated_ = {found.seat, found.hash, {}};
    LogEvent("seat_taken", {{"peer", peer_},
                            {"game", GameText()},
                            {"role", RoleName(found.seat.role)},
                            {"country", std::to_string(found.seat.country)}});
    game_->Join(this->shared_from_this(), found.seat, found.hash, found.token);
  }

  void TakeKey(const ClientMessage& message) {
    if (!game_) return Refuse("a key before a seat: send join or new first");
    // The rate is taken before the number is looked at, so repeated key numbers use up the
    // allowance too.
    if (!rate_.Take()) return Refuse("too many keys: at most 30 a second");
    // Unlike the refusals above, this one leaves the connection open. After key 5, numbers 4 and 5
    // are refused and 7 is taken: gaps are allowed. The first number must be at least 1.
    if (message.number <= lastNumber_)
      return SendText("refused " + std::to_string(message.number) + " key numbers must rise");
    lastNumber_ = message.number;
    service_.metrics.keys.fetch_add(1, std::memory_order_relaxed);
    // The weak pointer lets a connection end while its keys still wait in the game.
    game_->Type({this->weak_from_this(), seated_, message.number, message.key});
  }

  // A refusal ends the connection: what sent it is not a well-behaved client.
  void Refuse(const std::string& why) {
    closing_ = true;
    service_.metrics.refusals.fetch_add(1);
    LogEvent("refused", {{"peer", peer_}, {"game", GameText()}, {"reason", why}});
    // This must be Push and not Queue, which would drop the message now that closing_ is set.
    Push(false, "closed " + why);
  }

  std::string GameText() const { return game_ ? std::to_string(game_->id()) : "none"; }

  // What the game sends to a connection that is closing is not sent: its
  // last message (why it closes) stays its last.
  void Queue(bool binary, std::string bytes) {
    net::post(ws_.get_executor(),
              [self = this->shared_from_this(), binary, bytes = std::move(bytes)]() mutable {
                // closing_ is read when the posted work runs, not when the game made the call, so
                // a message posted before a close can still be dropped.
                if (!self->closing_) self->Push(binary, std::move(bytes));
              });
  }

  // Only the newest frame matters: a slow connection skips the frames it
  // had no time for, so what waits for it stays small. A download (its
  // first byte zero, where a frame has the cursor's row) is never skipped.
  void Push(bool binary, std::string bytes) {
    if (closed_) return;
    const auto isFrame = [](bool b, const std::string& m) { return b && !m.empty() && m[0] != 0; };
    // With a text, frame A and another text waiting, frame B leaves both texts and then B. A frame
    // already being written is no longer in the outbox and finishes.
    if (isFrame(binary, bytes))
      std::erase_if(outbox_, [&](const Outgoing& o) { return isFrame(o.binary, o.bytes); });
    // Counted after the old frames are gone, so frames alone cannot reach the limit; texts and
    // downloads can.
    if (outbox_.size() >= kMostWaiting) return DropSlow();
    outbox_.push_back({binary, std::move(bytes)});
    if (!inFlight_) WriteNext();
  }

  struct Outgoing {
    bool binary;
    std::string bytes;
  };

  void WriteNext() {
    if (outbox_.empty()) {
      // Closing waits for an empty outbox, so the reason is written before the close frame.
      if (closing_ && !closed_) CloseNow();
      return;
    }
    // async_write does not copy the bytes, so they must stay in inFlight_ until its handler runs.
    // Beast also allows just one write at a time, and a filled inFlight_ keeps Push from starting
    // a second.
    inFlight_ = std::move(outbox_.front());
    outbox_.pop_front();
    ws_.binary(inFlight_->binary);
    WatchWrite();
    ws_.async_write(net::buffer(inFlight_->bytes),
                    [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                      self->writeDeadline_.cancel();
                      self->inFlight_.reset();
                      if (error) {
                        self->closed_ = true;
                        self->outbox_.clear();
                        return;
                      }
                      self->WriteNext();
                    });
  }

  // A peer that takes nothing for a while holds memory and a socket for no one.
  void WatchWrite() {
    // A new expiry cancels the wait before it, whose handler then sees an error and does nothing.
    writeDeadline_.expires_after(kWriteStall);
    writeDeadline_.async_wait([self = this->shared_from_this()](beast::error_code error) {
      if (!error) self->DropSlow();
    });
  }

  void DropSlow() {
    if (closed_) return;
    closed_ = true;
    // inFlight_ is left alone, because the write under way still points into its bytes.
    outbox_.clear();
    service_.metrics.slowDropped.fetch_add(1);
    LogEvent("dropped_slow", {{"peer", peer_}, {"game", GameText()}});
    if (game_) game_->Leave(this);
    beast::error_code ignored;
    // Closing the socket makes the pending read and write fail, and their handlers then let go of
    // the connection.
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  void CloseNow() {
    // Set before async_close starts, because no message may be written after the close frame.
    closed_ = true;
    if (game_) game_->Leave(this);
    writeDeadline_.expires_after(kWriteStall);
    // DropSlow would return at once now that closed_ is set, so this handler closes the socket
    // itself when the peer leaves the close unanswered for 20 seconds.
    writeDeadline_.async_wait([self = this->shared_from_this()](beast::error_code error) {
      beast::error_code ignored;
      if (!error) beast::get_lowest_layer(self->ws_).socket().close(ignored);
    });
    ws_.async_close(closeCode_, [self = this->shared_from_this()](beast::error_code) {
      self->writeDeadline_.cancel();
    });
  }

  websocket::stream<Next> ws_;
  net::steady_timer seatDeadline_;
  net::steady_timer writeDeadline_;
  beast::flat_buffer buffer_;
  Service& service_;
  const std::string peer_;
  std::shared_ptr<void> ticket_;  // its place among its address's connections
  // Null until SitDown, and kept after Leave so that later log lines can still name the game.
  std::shared_ptr<OnlineGame> game_;
  Seated seated_;
  int64_t lastNumber_ = 0;
  KeyRate rate_;
  std::deque<Outgoing> outbox_;
  std::optional<Outgoing> inFlight_;
  websocket::close_code closeCode_ = websocket::close_code::policy_error;
  bool accepted_ = false;
  bool held_ = false;
  bool closing_ = false;
  bool closed_ = false;
};

}  // namespace

void ConnectionList::Add(const void* key, std::weak_ptr<Hangup> connection) {
  const std::lock_guard lock(mutex_);
  connections_[key] = std::move(connection);
}

void ConnectionList::Remove(const void* key) {
  const std::lock_guard lock(mutex_);
  connections_.erase(key);
}

size_t ConnectionList::size() const {
  const std::lock_guard lock(mutex_);
  return connections_.size();
}

// Shared pointers are gathered under the lock and used after it is released. If the last pointer
// to a connection went while the lock was held, its destructor would call Remove and lock the same
// mutex again.
void ConnectionList::ForEach(const std::function<void(Hangup&)>& act) {
  std::vector<std::shared_ptr<Hangup>> open;
  {
    const std::lock_guard lock(mutex_);
    for (const auto& [key, connection] : connections_)
      if (auto held = connection.lock()) open.push_back(std::move(held));
  }
  for (const auto& connection : open) act(*connection);
}

// The shared pointer made here is not kept; the handlers that Accept starts hold the connection
// from then on.
void StartConnection(beast::tcp_stream stream, Request upgrade, Service& service,
                     std::string peer) {
  std::make_shared<Connection<beast::tcp_stream>>(std::move(stream), service, std::move(peer))
      ->Accept(std::move(upgrade));
}

void StartConnection(TlsStream stream, Request upgrade, Service& service, std::string peer) {
  std::make_shared<Connection<TlsStream>>(std::move(stream), service, std::move(peer))
      ->Accept(std::move(upgrade));
}

}  // namespace server
