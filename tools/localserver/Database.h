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
// A statement that writes runs only inside a transaction that is open and
// has nothing failed in it. SQLite ends a transaction by itself on some
// failures (a full disk while a large change spills before its commit, an
// I/O error), and a write that then ran on its own would be kept while its
// transaction is answered as failed; so would one after a failed begin
// (another process holding the lock) or after the commit. Reads run
// anywhere: they see what is committed, or the open transaction's own
// changes; a Snapshot holds them to one moment.
//
//   Database db;
//   if (!db.Open(path, DatabaseOptions(), error)) ...
//   Database::Transaction change(db);
//   Statement(db, "INSERT INTO t(x) VALUES(?1)").Bind(1, text).Run();
//   if (!change.Commit()) ... nothing of it is kept

namespace LocalServer {

struct DatabaseOptions {
  // How long a change waits while another process (a second server on the
  // folder, a shell) holds the write lock before it fails.
  int busyMilliseconds = 5000;
  // Pages the connection caches; 0 keeps SQLite's default. A change larger
  // than the cache spills to the log before its commit.
  int cachePages = 0;
};

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating) the file, or a private database in memory for
  // ":memory:"; false with the reason. Names may be URIs ("file:...").
  bool Open(const std::string& path, const DatabaseOptions& options, std::string& error);
  bool IsOpen() const { return mHandle != nullptr; }
  void Close();
  // Runs statements, outside the kept ones; false (and the reason in
  // GetError) when one fails. The first row's first column, if any, goes to
  // `first`.
  bool Exec(const char* sql, std::string* first = nullptr);
  // Why the open transaction cannot commit (its first failure), else what
  // SQLite said last.
  std::string GetError() const;
  // Something failed since the transaction or snapshot began: what was
  // read since may be missing rows that are there.
  bool HasFailed() const { return mFailed; }
  // The row id the last insert gave.
  std::int64_t GetLastInsertID() const;
  // Rows the kept statements stepped through in full scans of a table
  // since the last call: lookups that should go by key or index show here.
  std::int64_t TakeFullScanSteps();
  // Virtual machine steps of the kept statements since the last call: the
  // work of the queries, whatever plan they took.
  std::int64_t TakeMachineSteps();
  // Times a statement found the database locked by another process and
  // waited (up to the busy time) since the last call.
  std::int64_t TakeBusyWaits();
  // Something the open transaction needed could not be done: it cannot
  // be committed, and no further change runs in it.
  void MarkFailed(const std::string& why) { Fail(why); }

  // How a transaction's commit reaches the disk: as the connection's
  // synchronous level has it, or synced before the commit returns (for a
  // commit that something outside the database then relies on).
  enum class Sync { AsSet, AtCommit };

  // One transaction that writes: begun at once, rolled back unless
  // committed, also when a statement in it failed.
  class Transaction {
   public:
    explicit Transaction(Database& database, Sync sync = Sync::AsSet);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // True once everything is on file (as far as the synchronous setting
    // takes it); false leaves the database as it was before.
    bool Commit();

   private:
    Database& mDatabase;
    // Begun and neither committed nor rolled back yet.
    bool mOpen = false;
    // The connection's synchronous level to set back once it has ended.
    std::string mLevel;
  };

  // Reads of one moment: what was committed when the first of them ran,
  // whatever commits meanwhile. Under write-ahead logging it waits for no
  // writer and holds none up.
  class Snapshot {
   public:
    explicit Snapshot(Database& database);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

   private:
    Database& mDatabase;
    bool mOpen = false;
  };

 private:
  friend class Statement;
  sqlite3_stmt* Prepared(const char* sql);
  void RollBack();
  // Records the first failure of the transaction; false.
  bool Fail(const std::string& why);
  // Whether the statement may run now (see the comment above).
  bool MayStep(sqlite3_stmt* statement);
  std::int64_t TakeStatus(int counter);
  static int OnBusy(void* self, int count);

  sqlite3* mHandle = nullptr;
  int mBusyMilliseconds = 0;
  std::int64_t mBusyWaits = 0;
  // By the text's address: the statements are string literals.
  std::map<const char*, sqlite3_stmt*> mStatements;
  // A Transaction lives, whatever state it is in.
  bool mInTransaction = false;
  // Something of the transaction failed: it cannot be committed, and the
  // first failure's reason.
  bool mFailed = false;
  std::string mFailure;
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
  // Fails the statement with what SQLite said.
  void Refuse();

  Database& mDatabase;
  sqlite3_stmt* mStatement = nullptr;
  bool mOk = false;
};

}  // namespace LocalServer
