// The database handle keeps a change whole: a write runs only inside a
// transaction that is open and has nothing failed in it, so no write is
// kept on its own while its change is answered as failed. Reads run
// anywhere.
#include <string>

#include <gtest/gtest.h>

#include "tools/localserver/Database.h"

namespace {

using LocalServer::Database;
using LocalServer::Statement;

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(db.Open(":memory:", LocalServer::DatabaseOptions(), error)) << error;
    ASSERT_TRUE(db.Exec("CREATE TABLE t(x INTEGER PRIMARY KEY)"));
  }
  bool Insert(std::int64_t x) { return Statement(db, "INSERT INTO t(x) VALUES(?1)").Bind(1, x).Run(); }
  std::int64_t Count() {
    Statement count(db, "SELECT count(*) FROM t");
    return count.Step() ? count.Int(0) : -1;
  }

  Database db;
};

TEST_F(DatabaseTest, AWriteRunsOnlyInAnOpenTransactionWithNothingFailed) {
  // A write where no transaction was begun would be a change of its own.
  EXPECT_FALSE(Insert(1));
  EXPECT_EQ(db.GetError(), "a change outside a transaction");
  EXPECT_EQ(Count(), 0) << "a read runs anywhere";
  {
    Database::Transaction change(db);
    EXPECT_TRUE(Insert(1));
    EXPECT_EQ(Count(), 1) << "the transaction's own change";
    EXPECT_TRUE(change.Commit());
    // After the commit, the same change's scope has no transaction.
    EXPECT_FALSE(Insert(2));
    EXPECT_EQ(db.GetError(), "a change after its transaction had ended");
  }
  EXPECT_EQ(Count(), 1);
  {
    // A failed statement (the key taken) fails the transaction: nothing
    // after it runs, and the commit keeps nothing of it.
    Database::Transaction change(db);
    EXPECT_TRUE(Insert(3));
    EXPECT_FALSE(Insert(1));
    const std::string why = db.GetError();
    EXPECT_NE(why.find("UNIQUE"), std::string::npos) << why;
    EXPECT_FALSE(Insert(4));
    EXPECT_EQ(db.GetError(), why) << "the first failure is the reason";
    EXPECT_FALSE(change.Commit());
  }
  EXPECT_EQ(Count(), 1);
  {
    // So does what a caller marks as failed.
    Database::Transaction change(db);
    db.MarkFailed("no user id left");
    EXPECT_FALSE(Insert(5));
    EXPECT_FALSE(change.Commit());
    EXPECT_EQ(db.GetError(), "no user id left");
  }
  {
    // A transaction that ended inside SQLite: its writes after the end
    // would each be kept on their own.
    Database::Transaction change(db);
    EXPECT_TRUE(Insert(6));
    ASSERT_TRUE(db.Exec("ROLLBACK"));
    EXPECT_FALSE(Insert(7));
    EXPECT_FALSE(change.Commit());
  }
  EXPECT_EQ(Count(), 1);
  // A new transaction starts clean.
  Database::Transaction change(db);
  EXPECT_TRUE(Insert(8));
  EXPECT_TRUE(change.Commit());
  EXPECT_EQ(Count(), 2);
}

}  // namespace
