#include "server/store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

#include "server/test_stores.hpp"
#include "support/temporary_directory.hpp"

namespace {

using namespace std::chrono_literals;
using server::Lease;
using server::Role;
using server::Seat;
using server_testing::StoreKind;
using server_testing::TestDatabase;

// Every store behaves alike behind the one interface.
class EveryStoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (!database.available()) GTEST_SKIP() << database.skipReason();
  }
  TestDatabase database{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Stores, EveryStoreTest,
                         ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const auto& info) { return server_testing::KindName(info.param); });

TEST_P(EveryStoreTest, KeepsGamesLinesAndSeatsAcrossReopening) {
  int64_t game = 0;
  {
    auto store = database.Open();
    game = store->CreateGame();
    const Lease lease = *store->TakeLease(game, 60s);
    store->PutLine(lease, 0, {"header\n", {}, 0});
    store->PutLine(lease, 1, {"key\n", "seat-hash", 7});
    store->PutLine(lease, 2, {"check\n", {}, 0});
    store->AddSeat("seat-hash", {game, Role::kSeat, 3});
    store->AddSeat("spectator-hash", {game, Role::kSpectator, 0});
  }
  auto store = database.Open();
  EXPECT_EQ(store->Lines(game), (std::vector<std::string>{"header\n", "key\n", "check\n"}));
  EXPECT_EQ(store->FindSeat("seat-hash"), (Seat{game, Role::kSeat, 3}));
  EXPECT_FALSE(store->FindSeat("other-hash"));
  EXPECT_TRUE(store->HasSeats(game, Role::kSpectator));
  EXPECT_FALSE(store->HasSeats(game, Role::kHost));
  EXPECT_EQ(store->LastKeyNumber(game, "seat-hash"), 7);
  EXPECT_EQ(store->LastKeyNumber(game, "spectator-hash"), 0);
  EXPECT_EQ(store->OpenGames(), (std::vector<int64_t>{game}));
  store->MarkFinished(game);
  EXPECT_TRUE(store->Finished(game));
  EXPECT_TRUE(store->OpenGames().empty());
}

TEST_P(EveryStoreTest, ALineCanBeReplacedButNotDoubled) {
  auto store = database.Open();
  const int64_t game = store->CreateGame();
  const Lease lease = *store->TakeLease(game, 60s);
  store->PutLine(lease, 0, {"first\n", {}, 0});
  store->PutLine(lease, 0, {"again\n", {}, 0});
  EXPECT_EQ(store->Lines(game), (std::vector<std::string>{"again\n"}));
  // A key recorded again by a rebuild (no seat) is still its seat's.
  store->PutLine(lease, 1, {"key\n", "seat", 9});
  store->PutLine(lease, 1, {"key again\n", {}, 0});
  EXPECT_EQ(store->LastKeyNumber(game, "seat"), 9);
  store->PutLine(lease, 1, {"key other\n", "other", 2});
  EXPECT_EQ(store->LastKeyNumber(game, "seat"), 0);
  EXPECT_THROW(store->AddSeat("h", {game + 1, Role::kSeat, 1}), server::StoreError)
      << "a seat of a game that does not exist";
  store->AddSeat("h", {game, Role::kSeat, 1});
  EXPECT_THROW(store->AddSeat("h", {game, Role::kSeat, 2}), server::StoreError);
}

TEST_P(EveryStoreTest, TextIsBoundNeverPastedIntoStatements) {
  auto store = database.Open();
  const int64_t game = store->CreateGame();
  const std::string hostile = "x'); DROP TABLE seats; --";
  store->AddSeat(hostile, {game, Role::kHost, 0});
  EXPECT_EQ(store->FindSeat(hostile), (Seat{game, Role::kHost, 0}));
  const Lease lease = *store->TakeLease(game, 60s);
  store->PutLine(lease, 0, {"$1 ' \\ \" ;\n", hostile, 1});
  EXPECT_EQ(store->Lines(game), (std::vector<std::string>{"$1 ' \\ \" ;\n"}));
}

// Two servers on one database: one holds a game at a time, and the one
// that lost it can write nothing more for it.
TEST_P(EveryStoreTest, OneOwnerAtATimeAndTheFormerOneIsFenced) {
  auto first = database.Open();
  auto second = database.Open();
  const int64_t game = first->CreateGame();
  const std::optional<Lease> held = first->TakeLease(game, 300ms);
  ASSERT_TRUE(held);
  first->PutLine(*held, 0, {"header\n", {}, 0});
  EXPECT_FALSE(second->TakeLease(game, 60s)) << "held and not run out";

  std::this_thread::sleep_for(400ms);
  EXPECT_THROW(first->PutLine(*held, 1, {"late\n", {}, 0}), server::LeaseLost)
      << "a lease run out writes nothing, even before anyone takes the game";
  EXPECT_TRUE(first->RenewLeases(60s).empty()) << "a lease run out is not renewed";
  const std::optional<Lease> taken = second->TakeLease(game, 60s);
  ASSERT_TRUE(taken);
  EXPECT_GT(taken->epoch, held->epoch);
  EXPECT_THROW(first->PutLine(*held, 1, {"fenced\n", {}, 0}), server::LeaseLost);
  EXPECT_FALSE(first->TakeLease(game, 60s));
  second->PutLine(*taken, 1, {"key\n", {}, 0});
  EXPECT_EQ(second->Lines(game), (std::vector<std::string>{"header\n", "key\n"}));
  EXPECT_EQ(second->RenewLeases(60s), (std::vector<Lease>{*taken}));

  second->ReleaseLease(*taken);
  EXPECT_THROW(second->PutLine(*taken, 2, {"released\n", {}, 0}), server::LeaseLost);
  const std::optional<Lease> back = first->TakeLease(game, 60s);
  ASSERT_TRUE(back) << "a released game is free at once";
  EXPECT_GT(back->epoch, taken->epoch);
  EXPECT_EQ(first->Lines(game).size(), 2u);
}

TEST_P(EveryStoreTest, AStoreOfANewerProgramIsRefused) {
  { database.Open(); }
  database.Execute(GetParam() == StoreKind::kSqlite ? "PRAGMA user_version = 99"
                                                    : "UPDATE schema_version SET version = 99");
  try {
    database.Open();
    FAIL() << "opened";
  } catch (const server::StoreError& error) {
    EXPECT_NE(std::string(error.what()).find("version 99"), std::string::npos) << error.what();
  }
}

TEST_P(EveryStoreTest, TwoServersStartingAtOnceMakeTheTablesOnce) {
  std::vector<std::thread> servers;
  std::atomic<int> opened = 0;
  for (int i = 0; i < 4; ++i)
    servers.emplace_back([&] {
      try {
        database.Open();
        ++opened;
      } catch (const server::StoreError& error) {
        ADD_FAILURE() << error.what();
      }
    });
  for (std::thread& server : servers) server.join();
  EXPECT_EQ(opened, 4);
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  persistence_testing::TemporaryDirectory folder;
  std::string path = folder.path().string() + "/games.sqlite";
};

TEST_F(SqliteStoreTest, WritesAheadAndSynchronouslyToDisk) {
  { server::OpenSqliteStore(path); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

// A file kept by the server before its tables had versions is brought up
// to date and keeps its games.
TEST_F(SqliteStoreTest, AnUnversionedFileIsUpgradedInPlace) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE games (id INTEGER PRIMARY KEY, finished INTEGER NOT NULL "
                         "DEFAULT 0);"
                         "CREATE TABLE lines (game INTEGER NOT NULL REFERENCES games(id), idx "
                         "INTEGER NOT NULL, text TEXT NOT NULL, seat TEXT NOT NULL DEFAULT '', "
                         "key_number INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (game, idx)) "
                         "WITHOUT ROWID;"
                         "INSERT INTO games (id) VALUES (5);"
                         "INSERT INTO lines (game, idx, text) VALUES (5, 0, 'header\n');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  auto store = server::OpenSqliteStore(path);
  EXPECT_EQ(store->OpenGames(), (std::vector<int64_t>{5}));
  EXPECT_EQ(store->Lines(5), (std::vector<std::string>{"header\n"}));
  ASSERT_TRUE(store->TakeLease(5, 60s));
  store->AddSeat("h", {5, Role::kHost, 0});
}

TEST_F(SqliteStoreTest, AFolderThatCannotHoldTheFileIsAClearError) {
  EXPECT_THROW(server::OpenSqliteStore(folder.path().string() + "/missing/games.sqlite"),
               server::StoreError);
}

TEST(PostgresStoreTest, AnUnreachableDatabaseIsAClearErrorWithoutItsPassword) {
  try {
    server::OpenPostgresStore(
        "postgresql://player:secret-word@127.0.0.1:1/games?connect_timeout=2");
    FAIL() << "opened";
  } catch (const server::StoreError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot reach the database"), std::string::npos);
    EXPECT_EQ(std::string(error.what()).find("secret-word"), std::string::npos) << error.what();
  }
  EXPECT_THROW(server::OpenPostgresStore("mysql://x"), server::StoreError);
}

}  // namespace
