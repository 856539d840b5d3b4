/*
 * Wraps one SQLite connection for the local server. Open sets a busy handler that waits up to a
 * time budget for another process's lock. Each SQL text is prepared once and kept in a cache, and
 * a Statement borrows the cached handle for one run. The first failure is recorded and kept until
 * a Transaction or Snapshot begins. Writes may run only inside a Transaction, which takes the
 * write lock at once, rolls back unless committed, and can raise the sync level for its commit.
 */
#include "tools/localserver/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace LocalServer {

Database::~Database() { Close(); }

bool Database::Open(const std::string& path, const DatabaseOptions& options, std::string& error) {
  // Closing first finalizes any statements prepared on an earlier handle and clears the last
  // failure, so a reopen starts fresh.
  Close();
  mFailed = false;
  mFailure.clear();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
  // SQLite can hand back a handle even when the open fails, so Close still runs; a null handle
  // means it could not allocate one.
  if (sqlite3_open_v2(path.c_str(), &mHandle, flags, nullptr) != SQLITE_OK) {
    error = mHandle != nullptr ? sqlite3_errmsg(mHandle) : "out of memory";
    Close();
    return false;
  }
  sqlite3_extended_result_codes(mHandle, 1);
  // Another process on the same folder waits its turn instead of failing.
  mBusyMilliseconds = options.busyMilliseconds;
  // The handler gets this object, so it must stay alive while the handle is open; the destructor
  // closes the handle to keep that true.
  sqlite3_busy_handler(mHandle, &Database::OnBusy, this);
  // Zero or less leaves SQLite's default cache size.
  if (options.cachePages > 0) {
    const std::string cache = "PRAGMA cache_size=" + std::to_string(options.cachePages);
    if (!Exec(cache.c_str())) {
      error = GetError();
      Close();
      return false;
    }
  }
  return true;
}

void Database::Close() {
  // Every cached statement is finalized before the close, so the handle is freed at once instead
  // of lingering until they are.
  for (auto& [sql, statement] : mStatements) sqlite3_finalize(statement);
  mStatements.clear();
  if (mHandle != nullptr) sqlite3_close_v2(mHandle);
  mHandle = nullptr;
}

bool Database::Exec(const char* sql, std::string* first) {
  if (mHandle == nullptr) return Fail("not open");
  const auto keep = [](void* out, int columns, char** values, char**) {
    auto* text = static_cast<std::string*>(out);
    if (text != nullptr && columns > 0 && values[0] != nullptr && text->empty()) *text = values[0];
    return 0;
  };
  if (first != nullptr) first->clear();
  // The unary plus turns the capture-free lambda into the plain function pointer that the C
  // callback needs.
  if (sqlite3_exec(mHandle, sql, first != nullptr ? +keep : nullptr, first, nullptr) == SQLITE_OK)
    return true;
  return Fail(sqlite3_errmsg(mHandle));
}

std::string Database::GetError() const {
  // The recorded failure wins over SQLite's latest message, which a later ROLLBACK could have
  // replaced.
  if (mFailed && !mFailure.empty()) return mFailure;
  return mHandle != nullptr ? sqlite3_errmsg(mHandle) : "not open";
}

bool Database::Fail(const std::string& why) {
  // Only the first reason is kept, and the call always returns false so that callers can write
  // return Fail(...).
  if (!mFailed) mFailure = why;
  mFailed = true;
  return false;
}

bool Database::MayStep(sqlite3_stmt* statement) {
  // Read-only statements may run anywhere; a write needs a Transaction object, no earlier failure,
  // and SQLite's transaction still open.
  if (sqlite3_stmt_readonly(statement) != 0) return true;
  // Anywhere else a write would be a transaction of its own, kept whatever
  // the caller answers.
  if (!mInTransaction) return Fail("a change outside a transaction");
  if (mFailed) return false;
  return sqlite3_get_autocommit(mHandle) == 0 || Fail("a change after its transaction had ended");
}

int Database::OnBusy(void* self, int count) {
  // SQLite's own steps: short at first, for a lock held a moment.
  static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kSteps = static_cast<int>(sizeof kDelays / sizeof kDelays[0]);
  auto* database = static_cast<Database*>(self);
  // Each wait for a lock is counted once, on its first call, when `count` is 0.
  if (count == 0) ++database->mBusyWaits;
  int waited = 0;
  // Adds up the delays already slept: with a budget of 100 ms and count 3, waited is 1+2+5=8, so
  // 92 ms are left and it sleeps kDelays[3]=10. Returning 0 makes SQLite give up with SQLITE_BUSY.
  for (int i = 0; i < count; ++i) waited += kDelays[i < kSteps ? i : kSteps - 1];
  const int left = database->mBusyMilliseconds - waited;
  if (left <= 0) return 0;
  sqlite3_sleep(std::min(left, kDelays[count < kSteps ? count : kSteps - 1]));
  return 1;
}

std::int64_t Database::TakeBusyWaits() { return std::exchange(mBusyWaits, 0); }

std::int64_t Database::GetLastInsertID() const {
  return mHandle != nullptr ? sqlite3_last_insert_rowid(mHandle) : 0;
}

std::int64_t Database::TakeStatus(int counter) {
  std::int64_t steps = 0;
  // The last argument 1 resets each statement's counter, so every call returns the steps since the
  // previous one.
  for (auto& [sql, statement] : mStatements) steps += sqlite3_stmt_status(statement, counter, 1);
  return steps;
}

std::int64_t Database::TakeFullScanSteps() { return TakeStatus(SQLITE_STMTSTATUS_FULLSCAN_STEP); }

std::int64_t Database::TakeMachineSteps() { return TakeStatus(SQLITE_STMTSTATUS_VM_STEP); }

sqlite3_stmt* Database::Prepared(const char* sql) {
  if (mHandle == nullptr) return nullptr;
  const auto found = mStatements.find(sql);
  if (found != mStatements.end()) return found->second;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(mHandle, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  mStatements[sql] = statement;
  return statement;
}

void Database::RollBack() {
  // A failed write may have ended the transaction already.
  if (mHandle != nullptr && sqlite3_get_autocommit(mHandle) == 0)
    sqlite3_exec(mHandle, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Clears the last failure. If reading or raising the sync level fails, BEGIN is skipped and the
// recorded failure makes MayStep refuse every write.
Database::Transaction::Transaction(Database& database, Sync sync) : mDatabase(database) {
  mDatabase.mInTransaction = true;
  mDatabase.mFailed = false;
  mDatabase.mFailure.clear();
  // SQLite sets the level only between transactions.
  if (sync == Sync::AtCommit) {
    std::string level;
    if (!mDatabase.Exec("PRAGMA synchronous", &level) || level.size() != 1 || level[0] < '0' ||
        level[0] > '3' || !mDatabase.Exec("PRAGMA synchronous=FULL")) {
      mDatabase.Fail("cannot sync the commit: " + mDatabase.GetError());
      return;
    }
    // The old level is a single digit from 0 to 3, restored by the destructor.
    mLevel = level;
  }
  // A begin that fails (another process holds the lock past the busy
  // time) leaves the transaction failed: no change runs in it.
  mOpen = mDatabase.Exec("BEGIN IMMEDIATE");
}

// The level goes back only after the rollback, when no transaction is open.
Database::Transaction::~Transaction() {
  if (mOpen) mDatabase.RollBack();
  if (!mLevel.empty())
    sqlite3_exec(mDatabase.mHandle, ("PRAGMA synchronous=" + mLevel).c_str(), nullptr, nullptr, nullptr);
  mDatabase.mInTransaction = false;
}

bool Database::Transaction::Commit() {
  if (!mOpen) return false;
  // Cleared first, so the destructor does not roll back a second time. An earlier failure keeps
  // any change from being committed.
  mOpen = false;
  if (mDatabase.mFailed || !mDatabase.Exec("COMMIT")) {
    mDatabase.RollBack();
    return false;
  }
  return true;
}

Database::Snapshot::Snapshot(Database& database) : mDatabase(database) {
  mDatabase.mFailed = false;
  mDatabase.mFailure.clear();
  // A plain BEGIN keeps its reads on one consistent view of the database until the rollback.
  mOpen = mDatabase.Exec("BEGIN");
}

Database::Snapshot::~Snapshot() {
  // Nothing of it to keep: only reads ran.
  if (mOpen) mDatabase.RollBack();
}

Statement::Statement(Database& database, const char* sql)
    : mDatabase(database), mStatement(database.Prepared(sql)), mOk(mStatement != nullptr) {
  if (!mOk) mDatabase.Fail(mDatabase.mHandle != nullptr ? sqlite3_errmsg(mDatabase.mHandle) : "not open");
}

// Reset and unbound, so the next Statement on the same cached SQL starts at its first row with no
// stale values and no read left open.
Statement::~Statement() {
  if (mStatement == nullptr) return;
  sqlite3_reset(mStatement);
  sqlite3_clear_bindings(mStatement);
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (mOk && sqlite3_bind_int64(mStatement, index, value) != SQLITE_OK) Refuse();
  return *this;
}

Statement& Statement::Bind(int index, const std::string& bytes) {
  // An empty text is an empty blob, never NULL.
  if (mOk && sqlite3_bind_blob64(mStatement, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                                 SQLITE_TRANSIENT) != SQLITE_OK)
    Refuse();
  return *this;
}

void Statement::Refuse() {
  mOk = false;
  mDatabase.Fail(sqlite3_errmsg(mDatabase.mHandle));
}

// False both at the end of the rows and on failure; callers tell the two apart with ok().
bool Statement::Step() {
  if (!mOk || !mDatabase.MayStep(mStatement)) {
    mOk = false;
    mDatabase.Fail("a statement that could not run");
    return false;
  }
  const int result = sqlite3_step(mStatement);
  if (result == SQLITE_ROW) return true;
  if (result != SQLITE_DONE) Refuse();
  return false;
}

bool Statement::Run() {
  while (Step()) {
  }
  return mOk;
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(mStatement, column); }

// NULL and empty values both read as an empty string.
std::string Statement::Bytes(int column) const {
  const void* data = sqlite3_column_blob(mStatement, column);
  const int size = sqlite3_column_bytes(mStatement, column);
  return data != nullptr && size > 0
             ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
             : std::string();
}

}  // namespace LocalServer
