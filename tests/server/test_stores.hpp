// Stores to test against: an SQLite file in a temporary folder, and a fresh
// database of the PostgreSQL server named by IH_TEST_POSTGRES
// (scripts/with-postgres.sh sets it), made for one test and dropped after it.
#pragma once

#include <memory>
#include <string>

#include "server/store.hpp"
#include "support/temporary_directory.hpp"

namespace server_testing {

enum class StoreKind { kSqlite, kPostgres };

std::string KindName(StoreKind kind);

class TestDatabase {
 public:
  explicit TestDatabase(StoreKind kind);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // False (with why in skipReason) when the kind's server is not given.
  bool available() const { return skipReason_.empty(); }
  const std::string& skipReason() const { return skipReason_; }
  // Each call is a new store object on the same database: another owner.
  std::unique_ptr<server::GameStore> Open() const;
  // What --database or the data folder is given for this database.
  const std::string& address() const { return address_; }
  // A statement run as is on the database, for tests that reach round the store.
  void Execute(const std::string& sql) const;

 private:
  StoreKind kind_;
  persistence_testing::TemporaryDirectory folder_;
  std::string address_;
  std::string admin_;  // the server's own database, from which ours is made and dropped
  std::string name_;
  std::string skipReason_;
};

}  // namespace server_testing
