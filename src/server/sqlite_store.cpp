// The embedded store: one SQLite file in the server's data folder. Every
// statement binds its values (nothing is ever pasted into SQL), and every
// write is its own transaction, committed to disk before the call returns.
#include <sqlite3.h>

#include <mutex>

#include "server/store.hpp"

namespace server {

namespace {

constexpr const char* kSchema = R"(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = FULL;
PRAGMA foreign_keys = ON;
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
CREATE TABLE IF NOT EXISTS turn_limits (
  game INTEGER PRIMARY KEY REFERENCES games(id),
  seconds INTEGER NOT NULL
);
)";

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("the store refused a statement: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int64_t value) {
    Check(sqlite3_bind_int64(statement_, ++bound_, value));
    return *this;
  }
  Statement& Bind(std::string_view text) {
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
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text == nullptr
               ? std::string()
               : std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
  }

 private:
  void Check(int status) {
    if (status != SQLITE_OK) Fail();
  }
  [[noreturn]] void Fail() { throw StoreError(std::string("store: ") + sqlite3_errmsg(db_)); }
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  int bound_ = 0;
};

class SqliteStore : public GameStore {
 public:
  explicit SqliteStore(const std::string& path) {
    const int status = sqlite3_open_v2(
        path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (status != SQLITE_OK) {
      const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("cannot open the store '" + path + "': " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    char* error = nullptr;
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string why = error != nullptr ? error : "unknown error";
      sqlite3_free(error);
      sqlite3_close(db_);
      throw StoreError("cannot set up the store '" + path + "': " + why);
    }
  }
  ~SqliteStore() override { sqlite3_close(db_); }
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  int64_t CreateGame() override {
    const std::lock_guard lock(mutex_);
    Statement(db_, "INSERT INTO games DEFAULT VALUES").Step();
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
  void PutLine(int64_t game, int64_t index, const StoredLine& line) override {
    const std::lock_guard lock(mutex_);
    Statement(db_,
              "INSERT OR REPLACE INTO lines (game, idx, text, seat, key_number) "
              "VALUES (?, ?, ?, ?, ?)")
        .Bind(game)
        .Bind(index)
        .Bind(line.text)
        .Bind(line.seatHash)
        .Bind(line.keyNumber)
        .Step();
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
    return select.Step() ? select.Integer(0) : 0;
  }
  void AddSeat(std::string_view tokenHash, const Seat& seat) override {
    const std::lock_guard lock(mutex_);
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
    return select.Step() ? select.Integer(0) : 0;
  }

 private:
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<GameStore> OpenSqliteStore(const std::string& path) {
  return std::make_unique<SqliteStore>(path);
}

}  // namespace server
