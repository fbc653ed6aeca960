// The shared store: one PostgreSQL database for several servers. Every
// value travels as a parameter of PQexecParams (nothing is pasted into SQL),
// every call is one statement committed before it returns, and time is the
// database's own clock, so that servers with clocks apart agree on leases.
#include <libpq-fe.h>

#include <charconv>
#include <mutex>

#include "server/store.hpp"

namespace server {

namespace {

// The schema's versions, each the step from the one before, run in one
// transaction each; the version reached is kept in schema_version.
constexpr const char* kSteps[] = {
    R"(
CREATE TABLE games (
  id BIGSERIAL PRIMARY KEY,
  finished BOOLEAN NOT NULL DEFAULT false
);
CREATE TABLE lines (
  game BIGINT NOT NULL REFERENCES games(id),
  idx BIGINT NOT NULL,
  text TEXT NOT NULL,
  seat TEXT NOT NULL DEFAULT '',
  key_number BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (game, idx)
);
CREATE TABLE seats (
  token_hash TEXT PRIMARY KEY,
  game BIGINT NOT NULL REFERENCES games(id),
  role INTEGER NOT NULL,
  country INTEGER NOT NULL
);
CREATE INDEX seats_of_game ON seats (game, role);
)",
    R"(
CREATE TABLE leases (
  game BIGINT PRIMARY KEY REFERENCES games(id),
  owner TEXT NOT NULL,
  epoch BIGINT NOT NULL,
  expires_at TIMESTAMPTZ NOT NULL
);
CREATE INDEX leases_of_owner ON leases (owner);
CREATE INDEX lines_of_seat ON lines (game, seat, key_number);
)",
    R"(
CREATE TABLE turn_limits (
  game BIGINT PRIMARY KEY REFERENCES games(id),
  seconds BIGINT NOT NULL
);
)",
};

// Two servers starting at once take turns at bringing the schema up to date.
constexpr const char* kUpgradeLock = "SELECT pg_advisory_xact_lock(7247661001)";

// Owns one libpq result and clears it once; copying is ruled out because two owners would clear
// the same result twice.
class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  PGresult* get() const { return result_; }
  int Rows() const { return PQntuples(result_); }
  std::string Text(int row, int column) const {
    return {PQgetvalue(result_, row, column),
            static_cast<size_t>(PQgetlength(result_, row, column))};
  }
  int64_t Integer(int row, int column) const {
    const char* text = PQgetvalue(result_, row, column);
    const char* end = text + PQgetlength(result_, row, column);
    int64_t value = 0;
    // The number must fill the field: 12a stops the parse at the a and throws.
    if (std::from_chars(text, end, value).ptr != end)
      throw StoreError("store: a number that is not one");
    return value;
  }
  // In text format PostgreSQL writes a boolean as t or f.
  bool Boolean(int row, int column) const { return Text(row, column) == "t"; }
  // libpq gives the count of affected rows as text, and an empty text for statements that have
  // none, which leaves 0.
  int64_t Changed() const {
    const char* text = PQcmdTuples(result_);
    int64_t value = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), value);
    return value;
  }

 private:
  PGresult* result_;
};

// Parameters as text: numbers in decimal, text as it is.
class Parameters {
 public:
  // Run states no parameter types, so the server works them out from each statement and converts
  // the decimal text.
  Parameters& operator<<(int64_t value) {
    values_.push_back(std::to_string(value));
    return *this;
  }
  Parameters& operator<<(std::string_view text) {
    values_.emplace_back(text);
    return *this;
  }
  // The pointers borrow from values_: they hold only while this object lives and nothing more is
  // added to it.
  std::vector<const char*> Pointers() const {
    std::vector<const char*> pointers;
    for (const std::string& value : values_) pointers.push_back(value.c_str());
    return pointers;
  }
  int Count() const { return static_cast<int>(values_.size()); }

 private:
  std::vector<std::string> values_;
};

// Shares one connection between threads: the public methods take mutex_ and then call Run, which
// takes no lock itself. A new method must do the same, since two statements at once on a
// connection would mix up their results.
class PostgresStore : public GameStore {
 public:
  explicit PostgresStore(const std::string& uri) : db_(PQconnectdb(uri.c_str())) {
    // libpq returns null only when it cannot allocate the connection; a failed connection is an
    // object with a bad status, which still has to be finished.
    if (db_ == nullptr) throw StoreError("cannot reach the database: out of memory");
    if (PQstatus(db_) != CONNECTION_OK) {
      // Copied first, because the message belongs to the connection that PQfinish frees.
      const std::string why = PQerrorMessage(db_);
      PQfinish(db_);
      throw StoreError("cannot reach the database: " + Trimmed(why));
    }
    try {
      // Keeps back notices, such as the one CREATE TABLE IF NOT EXISTS gives when the table is
      // there.
      Run("SET client_min_messages = warning");
      Upgrade();
    } catch (const StoreError& error) {
      // The destructor does not run for an object whose constructor throws, so the connection is
      // closed here.
      PQfinish(db_);
      throw StoreError(std::string("cannot set up the database: ") + error.what());
    }
  }
  ~PostgresStore() override { PQfinish(db_); }
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  int64_t CreateGame() override {
    const std::lock_guard lock(mutex_);
    return Run("INSERT INTO games DEFAULT VALUES RETURNING id")->Integer(0, 0);
  }
  // A game that does not exist matches no row, and the call passes without an error.
  void MarkFinished(int64_t game) override {
    const std::lock_guard lock(mutex_);
    Run("UPDATE games SET finished = true WHERE id = $1", Parameters() << game);
  }
  std::vector<int64_t> OpenGames() override {
    const std::lock_guard lock(mutex_);
    const auto result = Run("SELECT id FROM games WHERE NOT finished ORDER BY id");
    std::vector<int64_t> games;
    for (int row = 0; row < result->Rows(); ++row) games.push_back(result->Integer(row, 0));
    return games;
  }
  bool Finished(int64_t game) override {
    const std::lock_guard lock(mutex_);
    const auto result = Run("SELECT finished FROM games WHERE id = $1", Parameters() << game);
    // A game with no row counts as finished.
    return result->Rows() == 0 || result->Boolean(0, 0);
  }
  std::vector<std::string> Lines(int64_t game) override {
    const std::lock_guard lock(mutex_);
    const auto result =
        Run("SELECT text FROM lines WHERE game = $1 ORDER BY idx", Parameters() << game);
    std::vector<std::string> lines;
    for (int row = 0; row < result->Rows(); ++row) lines.push_back(result->Text(row, 0));
    return lines;
  }
  // Writes a line only under a lease that still stands by owner, epoch and time. An index already
  // stored is overwritten, so a line can be written again. If the new version names no seat, the
  // earlier seat and key number stay, so that LastKeyNumber does not fall back.
  void PutLine(const Lease& lease, int64_t index, const StoredLine& line) override {
    const std::lock_guard lock(mutex_);
    // The lease row is locked by the write, so a server taking the game
    // over waits for it, and a write after a takeover finds no lease to
    // match and writes nothing.
    const auto result =
        Run("INSERT INTO lines (game, idx, text, seat, key_number) "
            "SELECT game, $2, $3, $4, $5 FROM leases "
            "WHERE game = $1 AND owner = $6 AND epoch = $7 AND expires_at > clock_timestamp() "
            "FOR SHARE "
            "ON CONFLICT (game, idx) DO UPDATE SET text = excluded.text, "
            "seat = CASE WHEN excluded.seat = '' THEN lines.seat ELSE excluded.seat END, "
            "key_number = CASE WHEN excluded.seat = '' THEN lines.key_number "
            "ELSE excluded.key_number END",
            Parameters() << lease.game << index << line.text << line.seatHash << line.keyNumber
                         << owner_ << lease.epoch);
    // An insert and an overwrite both count as one row, so zero means that the lease did not
    // match.
    if (result->Changed() == 0)
      throw LeaseLost("game " + std::to_string(lease.game) + " is no longer held here");
  }
  // Not tied to a lease, unlike PutLine: the last value written for the game stands.
  void SetTurnLimit(int64_t game, int64_t seconds) override {
    const std::lock_guard lock(mutex_);
    Run("INSERT INTO turn_limits (game, seconds) VALUES ($1, $2) "
        "ON CONFLICT (game) DO UPDATE SET seconds = excluded.seconds",
        Parameters() << game << seconds);
  }
  int64_t TurnLimit(int64_t game) override {
    const std::lock_guard lock(mutex_);
    const auto result =
        Run("SELECT seconds FROM turn_limits WHERE game = $1", Parameters() << game);
    // No row means that none was set; OnlinePlatform takes zero as no limit.
    return result->Rows() == 0 ? 0 : result->Integer(0, 0);
  }
  // A plain insert: a token hash already stored, or a game that does not exist, breaks a key of
  // the table and throws StoreError.
  void AddSeat(std::string_view tokenHash, const Seat& seat) override {
    const std::lock_guard lock(mutex_);
    Run("INSERT INTO seats (token_hash, game, role, country) VALUES ($1, $2, $3, $4)",
        Parameters() << tokenHash << seat.game << static_cast<int64_t>(seat.role)
                     << static_cast<int64_t>(seat.country));
  }
  std::optional<Seat> FindSeat(std::string_view tokenHash) override {
    const std::lock_guard lock(mutex_);
    const auto result = Run("SELECT game, role, country FROM seats WHERE token_hash = $1",
                            Parameters() << tokenHash);
    if (result->Rows() == 0) return std::nullopt;
    const int64_t role = result->Integer(0, 1);
    // Checked before the cast, so that a number outside the known roles is reported as no seat and
    // does not become a Role without a name.
    if (role < 0 || role > static_cast<int64_t>(Role::kSpectator)) return std::nullopt;
    return Seat{result->Integer(0, 0), static_cast<Role>(role),
                static_cast<int>(result->Integer(0, 2))};
  }
  // One row is enough for the answer, so the search stops at the first; the index on game and role
  // serves it.
  bool HasSeats(int64_t game, Role role) override {
    const std::lock_guard lock(mutex_);
    return Run("SELECT 1 FROM seats WHERE game = $1 AND role = $2 LIMIT 1",
               Parameters() << game << static_cast<int64_t>(role))
               ->Rows() > 0;
  }
  // MAX over no lines is null, which COALESCE turns into 0. OnlinePlatform passes over numbers up
  // to the stored one, so a seat with nothing stored can start at 1.
  int64_t LastKeyNumber(int64_t game, std::string_view seatHash) override {
    const std::lock_guard lock(mutex_);
    const auto result =
        Run("SELECT COALESCE(MAX(key_number), 0) FROM lines WHERE game = $1 AND seat = $2",
            Parameters() << game << seatHash);
    return result->Integer(0, 0);
  }

  // Takes a game that is free, lapsed or already this owner's, in one statement, so two servers
  // cannot both win. Each taking over raises the epoch: if A held epoch 3 and lapsed, B gets 4,
  // and a late PutLine from A with 3 matches nothing. Taking one's own lease again outdates the
  // earlier Lease in the same way.
  std::optional<Lease> TakeLease(int64_t game, std::chrono::milliseconds term) override {
    const std::lock_guard lock(mutex_);
    const auto result =
        Run("INSERT INTO leases (game, owner, epoch, expires_at) "
            "VALUES ($1, $2, 1, clock_timestamp() + $3 * interval '1 millisecond') "
            "ON CONFLICT (game) DO UPDATE SET owner = excluded.owner, epoch = leases.epoch + 1, "
            "expires_at = excluded.expires_at "
            "WHERE leases.owner = excluded.owner OR leases.expires_at <= clock_timestamp() "
            "RETURNING epoch",
            Parameters() << game << owner_ << static_cast<int64_t>(term.count()));
    // The game is held by another owner whose time has not run out.
    if (result->Rows() == 0) return std::nullopt;
    return Lease{game, result->Integer(0, 0)};
  }
  // Extends the leases that still run and leaves their epochs alone, so Lease values in use stay
  // good. One that has lapsed is not revived, even if nobody took it; its absence from the result
  // tells the caller, who must use TakeLease again.
  std::vector<Lease> RenewLeases(std::chrono::milliseconds term) override {
    const std::lock_guard lock(mutex_);
    const auto result =
        Run("UPDATE leases SET expires_at = clock_timestamp() + $2 * interval '1 millisecond' "
            "WHERE owner = $1 AND expires_at > clock_timestamp() RETURNING game, epoch",
            Parameters() << owner_ << static_cast<int64_t>(term.count()));
    std::vector<Lease> held;
    for (int row = 0; row < result->Rows(); ++row)
      held.push_back({result->Integer(row, 0), result->Integer(row, 1)});
    return held;
  }
  // Ends the lease but keeps its row, because the epoch has to go on counting: after a deletion
  // the next taker would start at 1 again, and an old Lease could match once more. A release with
  // an outdated epoch changes nothing.
  void ReleaseLease(const Lease& lease) override {
    const std::lock_guard lock(mutex_);
    Run("UPDATE leases SET expires_at = '-infinity' WHERE game = $1 AND owner = $2 AND epoch = $3",
        Parameters() << lease.game << owner_ << lease.epoch);
  }

 private:
  // libpq's messages run over several lines: one line for the log.
  static std::string Trimmed(const std::string& text) {
    // Runs of blanks become one space and none stay at the ends: two lines "no route" and "try
    // later", the second indented by a tab, become "no route try later".
    std::string line;
    for (const char c : text) {
      const bool space = c == '\n' || c == '\t' || c == ' ';
      if (space && (line.empty() || line.back() == ' ')) continue;
      line += space ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }

  // One statement, committed; a connection that dropped is opened again
  // first (the statement that found it dropped has failed, and says so).
  std::unique_ptr<Result> Run(const char* sql, const Parameters& parameters = {}) {
    // If opening again fails, the statement below fails as well and is reported by the throw.
    if (PQstatus(db_) != CONNECTION_OK) PQreset(db_);
    const std::vector<const char*> values = parameters.Pointers();
    auto result = std::make_unique<Result>(
        PQexecParams(db_, sql, parameters.Count(), nullptr, values.data(), nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result->get());
    // Commands without rows and queries with rows have different success codes; both pass. On a
    // throw the unique_ptr still clears the result.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      throw StoreError("store: " + Trimmed(PQerrorMessage(db_)));
    return result;
  }

  // Each missing step in its own transaction, under a lock all servers share.
  void Upgrade() {
    // A version of n means that the first n steps have run, so kSteps[version] is the next one. An
    // empty database goes from 0 to 1, 2 and 3 in three rounds, and the fourth finds nothing to do
    // and returns.
    constexpr int64_t kLatest = std::size(kSteps);
    for (;;) {
      Run("BEGIN");
      try {
        // Taken before the version is read: another server may have moved it on while this one
        // waited. The lock belongs to the transaction and goes with its COMMIT or ROLLBACK.
        Run(kUpgradeLock);
        Run("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
        const auto found = Run("SELECT version FROM schema_version");
        const int64_t version = found->Rows() == 0 ? 0 : found->Integer(0, 0);
        // Tables from a newer program are left as they are, and the store does not open.
        if (version > kLatest)
          throw StoreError("its tables are of version " + std::to_string(version) +
                           ", newer than this program's " + std::to_string(kLatest));
        if (version == kLatest) {
          Run("COMMIT");
          return;
        }
        // A step is several statements: the simple protocol runs them all.
        Result step(PQexec(db_, kSteps[version]));
        if (PQresultStatus(step.get()) != PGRES_COMMAND_OK)
          throw StoreError(Trimmed(PQerrorMessage(db_)));
        // Replacing the row keeps the table at one row, and since it shares the step's
        // transaction, the number and the tables change together or not at all.
        Run("DELETE FROM schema_version");
        Run("INSERT INTO schema_version (version) VALUES ($1)", Parameters() << version + 1);
        Run("COMMIT");
      } catch (const StoreError&) {
        // Sent past Run, which would throw if this failed too and hide the first error.
        PQclear(PQexec(db_, "ROLLBACK"));
        throw;
      }
    }
  }

  std::mutex mutex_;
  PGconn* db_;
  // The name this object's leases are held under. PutLine, renewal and release match on it, and
  // TakeLease lets the same name take a running lease again.
  const std::string owner_ = NewOwnerName();
};

}  // namespace

bool IsPostgresUri(std::string_view text) {
  return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

// libpq would also take a string of keyword=value pairs; only the address form is let through. The
// constructor connects and brings the schema up to date, so a store that is returned is ready for
// use, and a failure of either comes out as StoreError.
std::unique_ptr<GameStore> OpenPostgresStore(const std::string& uri) {
  if (!IsPostgresUri(uri)) throw StoreError("the database must be a postgresql:// address");
  return std::make_unique<PostgresStore>(uri);
}

}  // namespace server
