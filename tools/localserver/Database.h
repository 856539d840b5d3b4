#pragma once

#include <cstdint>
#include <map>
#include <string>

typedef struct sqlite3 sqlite3;
typedef struct sqlite3_stmt sqlite3_stmt;

// A small handle on one SQLite database for the local server's store: the
// connection, its prepared statements kept for reuse, and one transaction
// at a time. Texts travel as blobs, so that any byte (a NUL, a newline)
// goes in and comes out as it was. Not thread-safe: the owner locks.
//
//   Database db;
//   if (!db.Open(path, error)) ...
//   Database::Transaction change(db);
//   Statement(db, "INSERT INTO t(x) VALUES(?1)").Bind(1, text).Run();
//   if (!change.Commit()) ... nothing of it is kept

namespace LocalServer {

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating) the file, or a private database in memory for
  // ":memory:"; false with the reason.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return mHandle != nullptr; }
  void Close();
  // Runs statements without results; false (and the reason in
  // GetError) when one fails.
  bool Exec(const char* sql);
  std::string GetError() const;
  // The row id the last insert gave.
  std::int64_t GetLastInsertID() const;
  // Rows the kept statements stepped through in full scans of a table
  // since the last call: lookups that should go by key or index show here.
  std::int64_t TakeFullScanSteps();
  // Something the open transaction needed could not be done: it cannot
  // be committed.
  void MarkFailed() { mFailed = true; }

  // One transaction that writes: begun at once, rolled back unless
  // committed, also when a statement in it failed.
  class Transaction {
   public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // True once everything is on file (as far as the synchronous setting
    // takes it); false leaves the database as it was before.
    bool Commit();

   private:
    Database& mDatabase;
    bool mOpen = false;
  };

 private:
  friend class Statement;
  sqlite3_stmt* Prepared(const char* sql);
  void RollBack();

  sqlite3* mHandle = nullptr;
  // By the text's address: the statements are string literals.
  std::map<const char*, sqlite3_stmt*> mStatements;
  // A statement of the open transaction failed: it cannot be committed.
  bool mFailed = false;
};

// One run of a kept statement; parameters count from 1, columns from 0.
class Statement {
 public:
  Statement(Database& database, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, const std::string& bytes);
  // The next row: true while there is one; false at the end or on an
  // error (ok() tells which).
  bool Step();
  // Runs a statement without rows; false on an error.
  bool Run();
  bool ok() const { return mOk; }
  std::int64_t Int(int column) const;
  std::string Bytes(int column) const;

 private:
  Database& mDatabase;
  sqlite3_stmt* mStatement = nullptr;
  bool mOk = false;
};

}  // namespace LocalServer
