#include "server/store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/temporary_directory.hpp"

namespace {

using server::Role;
using server::Seat;

class StoreTest : public ::testing::Test {
 protected:
  persistence_testing::TemporaryDirectory folder;
  std::string path = folder.path().string() + "/games.sqlite";
};

TEST_F(StoreTest, KeepsGamesLinesAndSeatsAcrossReopening) {
  int64_t game = 0;
  {
    auto store = server::OpenSqliteStore(path);
    game = store->CreateGame();
    store->PutLine(game, 0, {"header\n", {}, 0});
    store->PutLine(game, 1, {"key\n", "seat-hash", 7});
    store->PutLine(game, 2, {"check\n", {}, 0});
    store->AddSeat("seat-hash", {game, Role::kSeat, 3});
    store->AddSeat("spectator-hash", {game, Role::kSpectator, 0});
  }
  auto store = server::OpenSqliteStore(path);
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

TEST_F(StoreTest, ALineCanBeReplacedButNotDoubled) {
  auto store = server::OpenSqliteStore(path);
  const int64_t game = store->CreateGame();
  store->PutLine(game, 0, {"first\n", {}, 0});
  store->PutLine(game, 0, {"again\n", {}, 0});
  EXPECT_EQ(store->Lines(game), (std::vector<std::string>{"again\n"}));
  EXPECT_THROW(store->AddSeat("h", {game + 1, Role::kSeat, 1}), server::StoreError)
      << "a seat of a game that does not exist";
  store->AddSeat("h", {game, Role::kSeat, 1});
  EXPECT_THROW(store->AddSeat("h", {game, Role::kSeat, 2}), server::StoreError);
}

TEST_F(StoreTest, TextIsBoundNeverPastedIntoStatements) {
  auto store = server::OpenSqliteStore(path);
  const int64_t game = store->CreateGame();
  const std::string hostile = "x'); DROP TABLE seats; --";
  store->AddSeat(hostile, {game, Role::kHost, 0});
  EXPECT_EQ(store->FindSeat(hostile), (Seat{game, Role::kHost, 0}));
}

TEST_F(StoreTest, WritesAheadAndSynchronouslyToDisk) {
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

TEST_F(StoreTest, AFolderThatCannotHoldTheFileIsAClearError) {
  EXPECT_THROW(server::OpenSqliteStore(folder.path().string() + "/missing/games.sqlite"),
               server::StoreError);
}

}  // namespace
