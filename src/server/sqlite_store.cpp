// The embedded store: one SQLite file in the server's data folder. Every
// statement binds its values (nothing is ever pasted into SQL), and every
// write is its own transaction, committed to disk before the call returns.
#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "server/store.hpp"
#include "server/tokens.hpp"

namespace server {

namespace {

// Foreign keys are off by default and set per connection, so every opening must run this. The
// setting does nothing inside a transaction, which is why it comes before Upgrade.
constexpr const char* kSettings = R"(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = FULL;
PRAGMA foreign_keys = ON;
)";

// The schema's versions, each the step from the one before; a store is
// brought to the last at opening, in one transaction per step, and its
// version kept in user_version. The first step also fits a file made before
// versions were kept, which has its tables already.
constexpr const char* kSteps[] = {
    R"(
CREATE TABLE IF NOT EXISTS games (
  id INTEGER PRIMARY KEY,
  finished INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS lines (
  game INTEGER NOT NULL REFERENCES games(id),
  idx INTEGER NOT NULL,
  text TEXT NOT NULL,
  seat TEXT NOT NULL DEFAULT '',
  key_number INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (game, idx)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS seats (
  token_hash TEXT PRIMARY KEY,
  game INTEGER NOT NULL REFERENCES games(id),
  role INTEGER NOT NULL,
  country INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS seats_of_game ON seats (game, role);
)",
    R"(
CREATE TABLE leases (
  game INTEGER PRIMARY KEY REFERENCES games(id),
  owner TEXT NOT NULL,
  epoch INTEGER NOT NULL,
  expires_ms INTEGER NOT NULL
);
CREATE INDEX leases_of_owner ON leases (owner);
CREATE INDEX lines_of_seat ON lines (game, seat, key_number);
)",
    R"(
CREATE TABLE IF NOT EXISTS turn_limits (
  game INTEGER PRIMARY KEY REFERENCES games(id),
  seconds INTEGER NOT NULL
);
)",
};

// Wall-clock time, because leases' expiry times are stored and compared by other processes and
// after restarts, where a steady clock's count means nothing.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One prepared statement, finalized when it goes out of scope; used as a temporary, that is at the
// end of the full expression. Bind fills the question marks from left to right, so the order of
// the calls must follow the SQL. Only the first statement of a text is prepared; scripts go
// through SqliteStore::Execute.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // On failure SQLite leaves statement_ null, so nothing leaks although the destructor does not
    // run for a constructor that throws.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("the store refused a statement: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int64_t value) {
    // SQLite numbers parameters from 1, hence the count is raised before use.
    Check(sqlite3_bind_int64(statement_, ++bound_, value));
    return *this;
  }
  Statement& Bind(std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end before Step runs.
    Check(sqlite3_bind_text(statement_, ++bound_, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  // True while a row is there to read.
  bool Step() {
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) return true;
    if (status != SQLITE_DONE) Fail();
    return false;
  }
  int64_t Integer(int column) { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) {
    // The text is fetched before its byte count, as the fetch may convert the value. Using the
    // count keeps embedded zero bytes, and NULL becomes an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text == nullptr
               ? std::string()
               : std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
  }

 private:
  void Check(int status) {
    if (status != SQLITE_OK) Fail();
  }
  // The message is that of the connection's latest failed call, so nothing else may use the
  // connection in between.
  [[noreturn]] void Fail() { throw StoreError(std::string("store: ") + sqlite3_errmsg(db_)); }
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  int bound_ = 0;
};

// All threads share one connection. Each public method holds mutex_ from its statement to its last
// look at the result, because the last row id, the change count and the error text belong to the
// connection and another thread's statement would replace them. Private methods take no lock: they
// run only in the constructor.
class SqliteStore : public GameStore {
 public:
  SqliteStore(const std::string& path, std::string owner) : owner_(std::move(owner)) {
    const int status = sqlite3_open_v2(
        path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (status != SQLITE_OK) {
      // A failed open usually still yields a handle, which holds the reason and must be closed; it
      // is null only when memory ran out.
      const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("cannot open the store '" + path + "': " + why);
    }
    // A statement that meets another connection's lock waits up to five seconds before it fails as
    // busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
      // Turning on the write-ahead log of a new file waits for no busy
      // handler: a second server opening the file at that moment retries.
      for (int tries = 1;; ++tries) {
        try {
          Execute(kSettings);
          break;
        } catch (const StoreError&) {
          // Any other error ends the loop at once. Try 200 throws without sleeping, so the sleeps
          // add up to 199 times 25 ms, just under five seconds.
          if (sqlite3_errcode(db_) != SQLITE_BUSY || tries == 200) throw;
          std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
      }
      Upgrade();
    } catch (const StoreError& error) {
      // The destructor does not run when the constructor throws, so the handle is closed here.
      sqlite3_close(db_);
      throw StoreError("cannot set up the store '" + path + "': " + error.what());
    }
  }
  ~SqliteStore() override { sqlite3_close(db_); }
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  int64_t CreateGame() override {
    const std::lock_guard lock(mutex_);
    Statement(db_, "INSERT INTO games DEFAULT VALUES").Step();
    // The id column is the table's rowid, so this is the new game's id.
    return sqlite3_last_insert_rowid(db_);
  }
  void MarkFinished(int64_t game) override {
    const std::lock_guard lock(mutex_);
    Statement(db_, "UPDATE games SET finished = 1 WHERE id = ?").Bind(game).Step();
  }
  std::vector<int64_t> OpenGames() override {
    const std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT id FROM games WHERE finished = 0 ORDER BY id");
    std::vector<int64_t> games;
    while (select.Step()) games.push_back(select.Integer(0));
    return games;
  }
  bool Finished(int64_t game) override {
    const std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT finished FROM games WHERE id = ?");
    select.Bind(game);
    // A game that is not in the table counts as finished.
    return !select.Step() || select.Integer(0) != 0;
  }
  std::vector<std::string> Lines(int64_t game) override {
    const std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT text FROM lines WHERE game = ? ORDER BY idx");
    select.Bind(game);
    std::vector<std::string> lines;
    while (select.Step()) lines.push_back(select.Text(0));
    return lines;
  }
  void PutLine(const Lease& lease, int64_t index, const StoredLine& line) override {
    // The SELECT yields a row only while this server's lease, with this epoch, is running;
    // otherwise nothing is inserted. If the index is already stored, the text is replaced, but an
    // empty seat keeps the old seat and key number: a line stored with seat A and key 7, then put
    // again without a seat, still counts as A's key 7.
    const std::lock_guard lock(mutex_);
    // One statement: the lease is checked by the write itself.
    Statement(db_,
              "INSERT INTO lines (game, idx, text, seat, key_number) "
              "SELECT ?, ?, ?, ?, ? FROM leases "
              "WHERE game = ? AND owner = ? AND epoch = ? AND expires_ms > ? "
              "ON CONFLICT (game, idx) DO UPDATE SET text = excluded.text, "
              "seat = iif(excluded.seat = '', lines.seat, excluded.seat), "
              "key_number = iif(excluded.seat = '', lines.key_number, excluded.key_number)")
        .Bind(lease.game)
        .Bind(index)
        .Bind(line.text)
        .Bind(line.seatHash)
        .Bind(line.keyNumber)
        .Bind(lease.game)
        .Bind(owner_)
        .Bind(lease.epoch)
        .Bind(NowMs())
        .Step();
    // An insert and an update both count as one change, so zero means the lease ran out or passed
    // to another.
    if (sqlite3_changes(db_) == 0)
      throw LeaseLost("game " + std::to_string(lease.game) + " is no longer held here");
  }
  void SetTurnLimit(int64_t game, int64_t seconds) override {
    const std::lock_guard lock(mutex_);
    Statement(db_, "INSERT OR REPLACE INTO turn_limits (game, seconds) VALUES (?, ?)")
        .Bind(game)
        .Bind(seconds)
        .Step();
  }
  int64_t TurnLimit(int64_t game) override {
    const std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT seconds FROM turn_limits WHERE game = ?");
    select.Bind(game);
    // No stored limit reads as 0, which the waiting screen takes as none.
    return select.Step() ? select.Integer(0) : 0;
  }
  void AddSeat(std::string_view tokenHash, const Seat& seat) override {
    const std::lock_guard lock(mutex_);
    // The hash is the primary key, so adding the same one twice throws StoreError; so does a seat
    // for a game that does not exist.
    Statement(db_, "INSERT INTO seats (token_hash, game, role, country) VALUES (?, ?, ?, ?)")
        .Bind(tokenHash)
        .Bind(seat.game)
        .Bind(static_cast<int64_t>(seat.role))
        .Bind(static_cast<int64_t>(seat.country))
        .Step();
  }
  std::optional<Seat> FindSeat(std::string_view tokenHash) override {
    const std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT game, role, country FROM seats WHERE token_hash = ?");
    select.Bind(tokenHash);
    if (!select.Step()) return std::nullopt;
    const int64_t role = select.Integer(1);
    // Checked before the cast, so a number outside the roles is treated as no seat. This needs
    // kSpectator to stay the highest role.
    if (role < 0 || role > static_cast<int64_t>(Role::kSpectator)) return std::nullopt;
    return Seat{select.Integer(0), static_cast<Role>(role), static_cast<int>(select.Integer(2))};
  }
  bool HasSeats(int64_t game, Role role) override {
    const std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT 1 FROM seats WHERE game = ? AND role = ? LIMIT 1");
    select.Bind(game).Bind(static_cast<int64_t>(role));
    return select.Step();
  }
  int64_t LastKeyNumber(int64_t game, std::string_view seatHash) override {
    const std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT MAX(key_number) FROM lines WHERE game = ? AND seat = ?");
    select.Bind(game).Bind(seatHash);
    // MAX over no lines still returns a row, holding NULL, which reads as 0: a seat without stored
    // keys starts from 0.
    return select.Step() ? select.Integer(0) : 0;
  }

  std::optional<Lease> TakeLease(int64_t game, std::chrono::milliseconds term) override {
    // A game without a lease row gets epoch 1. A row that is this owner's, or has expired, is
    // taken over with the epoch raised by one, so Lease values handed out earlier no longer pass
    // PutLine. Another owner's running lease returns no row, hence nullopt. With now 1000 and a
    // term of 500 the lease expires at 1500: another owner fails at 1499 and succeeds at 1500 with
    // epoch 2.
    const std::lock_guard lock(mutex_);
    const int64_t now = NowMs();
    Statement take(db_,
                   "INSERT INTO leases (game, owner, epoch, expires_ms) VALUES (?, ?, 1, ?) "
                   "ON CONFLICT (game) DO UPDATE SET owner = excluded.owner, "
                   "epoch = leases.epoch + 1, expires_ms = excluded.expires_ms "
                   "WHERE leases.owner = excluded.owner OR leases.expires_ms <= ? "
                   "RETURNING epoch");
    take.Bind(game).Bind(owner_).Bind(now + term.count()).Bind(now);
    if (!take.Step()) return std::nullopt;
    const Lease lease{game, take.Integer(0)};
    // Stepping to the end completes and commits the statement here, where an error is still
    // thrown.
    while (take.Step()) {
    }
    return lease;
  }
  std::vector<Lease> RenewLeases(std::chrono::milliseconds term) override {
    // Extends only leases still running; one that has lapsed is not revived and is absent from the
    // result, so the caller can tell what it lost. The strict comparison mirrors the one in
    // TakeLease: at the expiry millisecond the lease is already free.
    const std::lock_guard lock(mutex_);
    const int64_t now = NowMs();
    Statement renew(db_,
                    "UPDATE leases SET expires_ms = ? WHERE owner = ? AND expires_ms > ? "
                    "RETURNING game, epoch");
    renew.Bind(now + term.count()).Bind(owner_).Bind(now);
    std::vector<Lease> held;
    while (renew.Step()) held.push_back({renew.Integer(0), renew.Integer(1)});
    return held;
  }
  void ReleaseLease(const Lease& lease) override {
    // The row stays, expired, instead of being deleted: a deleted row would start again at epoch 1
    // and let an old Lease match. A stale epoch changes nothing, so a late release cannot end a
    // newer lease.
    const std::lock_guard lock(mutex_);
    Statement(db_, "UPDATE leases SET expires_ms = 0 WHERE game = ? AND owner = ? AND epoch = ?")
        .Bind(lease.game)
        .Bind(owner_)
        .Bind(lease.epoch)
        .Step();
  }

 private:
  void Execute(const char* sql) {
    char* error = nullptr;
    // Runs every statement in the text, as the scripts above need. The message is SQLite's memory,
    // so it is copied before it is freed.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string why = error != nullptr ? error : "unknown error";
      sqlite3_free(error);
      throw StoreError(why);
    }
  }

  // Each missing step of the schema in its own transaction, with the
  // version it reaches, read inside it (another server may be opening the
  // same file); a file from a newer program is refused.
  void Upgrade() {
    // The version is the number of steps done and so the index of the next: at version 1,
    // kSteps[1] runs and 2 is stored. New steps therefore go at the end, and those already there
    // keep their places.
    constexpr int64_t kLatest = std::size(kSteps);
    for (;;) {
      // Takes the write lock at once, so the version read below cannot change before the commit.
      Execute("BEGIN IMMEDIATE");
      try {
        int64_t version = 0;
        {
          // The inner block finalizes this read before the step and the commit run.
          Statement read(db_, "PRAGMA user_version");
          version = read.Step() ? read.Integer(0) : 0;
        }
        if (version > kLatest)
          throw StoreError("its tables are of version " + std::to_string(version) +
                           ", newer than this program's " + std::to_string(kLatest));
        // The only way out without an error; the empty transaction is closed first.
        if (version == kLatest) return Execute("COMMIT");
        Execute(kSteps[version]);
        // A pragma takes no parameter; the number is the program's own.
        Execute(("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
        Execute("COMMIT");
      } catch (const StoreError&) {
        // Called directly, not through Execute, so that a failing rollback cannot replace the
        // error being rethrown.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
    }
  }

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  // The name under which this store writes, renews and checks its leases.
  const std::string owner_;
};

}  // namespace

std::string NewOwnerName() {
  return NewToken();
}

// An owner name must belong to one running server at a time, since a lease is given back to its
// own owner without waiting for it to expire.
std::unique_ptr<GameStore> OpenSqliteStore(const std::string& path, const std::string& owner) {
  return std::make_unique<SqliteStore>(path, owner);
}

}  // namespace server
