#include "server/test_stores.hpp"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>

#include "server/tokens.hpp"

namespace server_testing {

namespace {

void RunOn(const std::string& uri, const std::string& sql) {
  PGconn* db = PQconnectdb(uri.c_str());
  if (PQstatus(db) != CONNECTION_OK) {
    const std::string why = PQerrorMessage(db);
    PQfinish(db);
    throw std::runtime_error("cannot reach the test database: " + why);
  }
  PGresult* result = PQexec(db, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  const std::string why = PQerrorMessage(db);
  PQclear(result);
  PQfinish(db);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw std::runtime_error("the test database refused '" + sql + "': " + why);
}

}  // namespace

std::string KindName(StoreKind kind) {
  return kind == StoreKind::kSqlite ? "Sqlite" : "Postgres";
}

TestDatabase::TestDatabase(StoreKind kind) : kind_(kind) {
  if (kind == StoreKind::kSqlite) {
    address_ = folder_.path().string() + "/games.sqlite";
    return;
  }
  const char* given = std::getenv("IH_TEST_POSTGRES");
  if (given == nullptr || *given == '\0') {
    skipReason_ =
        "no PostgreSQL server given: run the tests under scripts/with-postgres.sh (or set "
        "IH_TEST_POSTGRES=postgresql://USER@HOST:PORT/DATABASE)";
    return;
  }
  admin_ = given;
  const size_t slash = admin_.rfind('/');
  if (slash == std::string::npos || slash < std::string("postgresql://").size())
    throw std::runtime_error("IH_TEST_POSTGRES must end in /DATABASE");
  // A name of our own hex digits, so it is safe as a quoted identifier.
  name_ = "ih_test_" + server::NewToken();
  RunOn(admin_, "CREATE DATABASE \"" + name_ + "\"");
  address_ = admin_.substr(0, slash + 1) + name_;
}

TestDatabase::~TestDatabase() {
  if (kind_ == StoreKind::kPostgres && !name_.empty()) {
    try {
      RunOn(admin_, "DROP DATABASE IF EXISTS \"" + name_ + "\" WITH (FORCE)");
    } catch (const std::exception&) {
      // The server is gone with its temporary folder anyway.
    }
  }
}

std::unique_ptr<server::GameStore> TestDatabase::Open() const {
  return kind_ == StoreKind::kSqlite ? server::OpenSqliteStore(address_)
                                     : server::OpenPostgresStore(address_);
}

void TestDatabase::Execute(const std::string& sql) const {
  if (kind_ == StoreKind::kPostgres) return RunOn(address_, sql);
  sqlite3* db = nullptr;
  sqlite3_open(address_.c_str(), &db);
  char* error = nullptr;
  const int status = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string why = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (status != SQLITE_OK) throw std::runtime_error("sqlite refused '" + sql + "': " + why);
}

}  // namespace server_testing
