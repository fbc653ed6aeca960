// Where online games are kept: each game as the lines of its recording, one
// row per line, and its seats by the hash of their tokens. Every call is
// durable when it returns. This is the one interface a store implements, so
// that an embedded SQLite file and a shared database server can both stand
// behind it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// A store that cannot be opened, read or written: the server stops the game
// (or refuses to start) rather than play on with a key not kept.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// This store no longer holds the game's lease (it expired, or another
// server took the game over): nothing more may be written for the game here.
struct LeaseLost : StoreError {
  using StoreError::StoreError;
};

enum class Role : int {
  kHost = 0,       // started the game, plays its set-up and public prompts
  kSeat = 1,       // plays one country
  kSpectator = 2,  // watches the public screens
};

struct Seat {
  int64_t game = 0;
  Role role = Role::kSpectator;
  int country = 0;  // the country's row, for a seat
  bool operator==(const Seat&) const = default;
};

// A line of a recording and, for a key, the seat that typed it and the
// number that seat gave it, so that a seat coming back learns which of its
// keys were kept.
struct StoredLine {
  std::string text;
  std::string seatHash;  // empty for lines that are not a seat's key
  int64_t keyNumber = 0;
};

// A game this store may write, and the epoch of its lease: every line it
// writes carries the epoch and is refused in the same statement once a newer
// lease exists or this one has run out.
struct Lease {
  int64_t game = 0;
  int64_t epoch = 0;
  bool operator==(const Lease&) const = default;
};

// One store object is one owner of leases: two servers on one database each
// open their own, and at most one of them holds a game at a time.
// A name no other store has, for the leases it takes.
std::string NewOwnerName();

class GameStore {
 public:
  virtual ~GameStore() = default;
  virtual int64_t CreateGame() = 0;
  virtual void MarkFinished(int64_t game) = 0;
  // The games that have not ended, oldest first.
  virtual std::vector<int64_t> OpenGames() = 0;
  virtual bool Finished(int64_t game) = 0;
  // The recording's lines in order.
  virtual std::vector<std::string> Lines(int64_t game) = 0;
  // Line number `index` (from 0): a new last line, or a replacement (one
  // with no seat keeps the seat and key number of the line it replaces: a
  // rebuild records a stored key again). Throws LeaseLost, writing nothing,
  // unless `lease` is still this store's.
  virtual void PutLine(const Lease& lease, int64_t index, const StoredLine& line) = 0;
  // The time after which a prompt nobody answers is answered with Enter
  // (0: the game waits as long as it takes).
  virtual void SetTurnLimit(int64_t game, int64_t seconds) = 0;
  virtual int64_t TurnLimit(int64_t game) = 0;
  virtual void AddSeat(std::string_view tokenHash, const Seat& seat) = 0;
  virtual std::optional<Seat> FindSeat(std::string_view tokenHash) = 0;
  virtual bool HasSeats(int64_t game, Role role) = 0;
  // The highest key number kept for the seat (0: none).
  virtual int64_t LastKeyNumber(int64_t game, std::string_view seatHash) = 0;

  // The game's lease for `term` from now, with a new epoch: when nobody
  // holds it, its holder's term has run out, or this store holds it.
  virtual std::optional<Lease> TakeLease(int64_t game, std::chrono::milliseconds term) = 0;
  // Extends every lease this store still holds; returns them.
  virtual std::vector<Lease> RenewLeases(std::chrono::milliseconds term) = 0;
  // Gives the game up at once, so another server may take it now.
  virtual void ReleaseLease(const Lease& lease) = 0;
};

// The SQLite file at path, created with its tables when it does not exist
// (write-ahead log, full synchronous writes). Throws StoreError. The owner
// names the holder of the leases this store takes: a server alone on its
// file gives the same name at every start, so that after a crash it takes
// its games back at once.
std::unique_ptr<GameStore> OpenSqliteStore(const std::string& path,
                                           const std::string& owner = NewOwnerName());

// A PostgreSQL database, given as a libpq connection URI
// (postgresql://USER@HOST:PORT/NAME?...): its tables are made or brought up
// to date at opening. Throws StoreError; the message never repeats the URI,
// which may hold a password.
std::unique_ptr<GameStore> OpenPostgresStore(const std::string& uri);

// True for the URIs OpenPostgresStore takes.
bool IsPostgresUri(std::string_view text);

}  // namespace server
