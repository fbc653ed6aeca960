// Where online games are kept: each game as the lines of its recording, one
// row per line, and its seats by the hash of their tokens. Every call is
// durable when it returns. This is the one interface a store implements, so
// that an embedded SQLite file and a shared database server can both stand
// behind it.
#pragma once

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
  // Line number `index` (from 0): a new last line, or a replacement.
  virtual void PutLine(int64_t game, int64_t index, const StoredLine& line) = 0;
  // The time after which a prompt nobody answers is answered with Enter
  // (0: the game waits as long as it takes).
  virtual void SetTurnLimit(int64_t game, int64_t seconds) = 0;
  virtual int64_t TurnLimit(int64_t game) = 0;
  virtual void AddSeat(std::string_view tokenHash, const Seat& seat) = 0;
  virtual std::optional<Seat> FindSeat(std::string_view tokenHash) = 0;
  virtual bool HasSeats(int64_t game, Role role) = 0;
  // The highest key number kept for the seat (0: none).
  virtual int64_t LastKeyNumber(int64_t game, std::string_view seatHash) = 0;
};

// The SQLite file at path, created with its tables when it does not exist
// (write-ahead log, full synchronous writes). Throws StoreError.
std::unique_ptr<GameStore> OpenSqliteStore(const std::string& path);

}  // namespace server
