#include "tools/localserver/ServerStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "tools/localserver/AccountsImport.h"
#include "tools/localserver/ServerLog.h"
#include "tools/localserver/Wire.h"

namespace LocalServer {

namespace {

// Columns are SQLite's signed 64-bit integers. Scores are unsigned: stored
// with the top bit flipped they sort as the numbers they are.
std::int64_t StoredScore(std::uint64_t score) { return static_cast<std::int64_t>(score ^ (1ull << 63)); }
std::uint64_t ScoreOf(std::int64_t stored) { return static_cast<std::uint64_t>(stored) ^ (1ull << 63); }
// User ids of boards and friends lists come from clients: any 64 bits.
std::int64_t StoredUser(std::uint64_t user) { return static_cast<std::int64_t>(user); }
std::uint64_t UserOf(std::int64_t stored) { return static_cast<std::uint64_t>(stored); }
// A place as the protocol's 32 bits tell it.
std::uint32_t Place(std::uint64_t place) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(place, std::numeric_limits<std::uint32_t>::max()));
}

// WAL (set and read back at open): a commit is one append to the log, and
// a server killed after it keeps it; NORMAL syncs the log at checkpoints,
// not at each commit, which a power loss may cost the last commits of but
// never the database's consistency. Only in WAL may reads run beside a
// change.
const char* const kSettings =
    "PRAGMA synchronous=NORMAL;"
    "PRAGMA temp_store=MEMORY;"
    "PRAGMA journal_size_limit=4194304;";

// The mark of this server's databases, in the header's application_id
// ("PBLS"); the first two layouts had none.
constexpr std::int64_t kApplicationID = 0x50424C53;
// The layout's version, in the database's user_version: 0 was the first
// (an auth id named one account whatever its type; boards without their
// place index and sizes), 1 kept the links without the order they were
// made in and the run's seeded rows in memory.
constexpr std::int64_t kSchemaVersion = 2;
// The tables of every layout: a database holding any other is another
// program's.
const char* const kOwnTables[] = {"accounts",    "linked_ids", "profile_values", "scores",
                                  "board_sizes", "friends",    "meta",           "seeded"};

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS accounts("
    " user_id INTEGER PRIMARY KEY,"
    " auth_id BLOB NOT NULL,"
    " auth_type INTEGER NOT NULL,"
    " password BLOB NOT NULL,"
    " auth_password BLOB NOT NULL,"
    " name BLOB NOT NULL,"
    " disabled INTEGER NOT NULL,"
    " web_token BLOB NOT NULL,"
    // Each platform names its own players: one id may be a device's and a
    // platform player's, two different accounts.
    " UNIQUE(auth_id, auth_type));"
    "CREATE TABLE IF NOT EXISTS linked_ids("
    " user_id INTEGER NOT NULL,"
    " type INTEGER NOT NULL,"
    " id BLOB NOT NULL,"
    " common BLOB NOT NULL,"
    " PRIMARY KEY(user_id, type, id));"
    // An id's linkers in the order they linked it (the row id).
    "CREATE INDEX IF NOT EXISTS linked_ids_by_id ON linked_ids(type, id);"
    "CREATE INDEX IF NOT EXISTS linked_ids_by_common ON linked_ids(type, common);"
    "CREATE TABLE IF NOT EXISTS profile_values("
    " user_id INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " value BLOB NOT NULL,"
    " PRIMARY KEY(user_id, name)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS scores("
    " board INTEGER NOT NULL,"
    " user_id INTEGER NOT NULL,"
    " score INTEGER NOT NULL,"
    " grp INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(board, user_id)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS scores_by_user ON scores(user_id);"
    // A board in place order: queries walk it from where they start.
    "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(board, score DESC, user_id);"
    // Every answer tells its board's size; counted as rows come and go.
    "CREATE TABLE IF NOT EXISTS board_sizes(board INTEGER PRIMARY KEY, size INTEGER NOT NULL);"
    "CREATE TRIGGER IF NOT EXISTS scores_counted AFTER INSERT ON scores BEGIN"
    " INSERT INTO board_sizes(board, size) VALUES(NEW.board, 1)"
    " ON CONFLICT(board) DO UPDATE SET size = size + 1; END;"
    "CREATE TRIGGER IF NOT EXISTS scores_uncounted AFTER DELETE ON scores BEGIN"
    " UPDATE board_sizes SET size = size - 1 WHERE board = OLD.board; END;"
    "CREATE TABLE IF NOT EXISTS friends("
    " user_id INTEGER NOT NULL,"
    " friend_id INTEGER NOT NULL,"
    " PRIMARY KEY(user_id, friend_id)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    // Seeded rows live for the run only: emptied at each start. On file,
    // so that the reads' own connection sees them.
    "CREATE TABLE IF NOT EXISTS seeded("
    " board INTEGER NOT NULL,"
    " user_id INTEGER NOT NULL,"
    " score INTEGER NOT NULL,"
    " grp INTEGER NOT NULL,"
    " name BLOB NOT NULL,"
    " PRIMARY KEY(board, user_id));"
    "CREATE INDEX IF NOT EXISTS seeded_by_rank ON seeded(board, score DESC, user_id);"
    "DELETE FROM seeded;";

// From the first layout: the accounts (renamed aside before the schema
// made the new table) and the boards' sizes.
const char* const kFromVersion0 =
    "INSERT INTO accounts(user_id, auth_id, auth_type, password, auth_password, name, disabled, web_token)"
    " SELECT user_id, auth_id, auth_type, password, auth_password, name, disabled, web_token FROM accounts_0;"
    "DROP TABLE accounts_0;";
const char* const kCountBoards =
    "INSERT INTO board_sizes(board, size) SELECT board, count(*) FROM scores GROUP BY board;";
// From the second: the links' indexes, now in linking order.
const char* const kFromVersion1 =
    "DROP INDEX IF EXISTS linked_by_id;"
    "DROP INDEX IF EXISTS linked_by_common;";

const char* const kAccountColumns =
    "SELECT user_id, auth_id, auth_type, password, auth_password, name, disabled, web_token FROM accounts ";

// A board's rows are its stored scores and its seeded ones, each table
// walked down its place index from where a query starts: nothing sorts or
// counts through the board, and a query's work grows with the places it
// passes, not with the board. ?1 is the board.
// clang-format off
// Rows of both tables where the condition holds, in place order.
#define PLACED_ROWS_WHERE(where)                                                                      \
  "SELECT user_id, score, grp, data, NULL AS name FROM main.scores INDEXED BY scores_by_rank"          \
  " WHERE board = ?1 AND " where " UNION ALL SELECT user_id, score, grp, x'', name FROM main.seeded"  \
  " INDEXED BY seeded_by_rank WHERE board = ?1 AND " where
// Rows of both tables where the condition holds.
#define COUNT_WHERE(where)                                                                            \
  "(SELECT count(*) FROM main.scores INDEXED BY scores_by_rank WHERE board = ?1 AND " where ") + "    \
  "(SELECT count(*) FROM main.seeded INDEXED BY seeded_by_rank WHERE board = ?1 AND " where ")"
// The rows with their players' names, in place order.
#define NAMED(rows)                                                                                   \
  "SELECT r.user_id, r.score, r.grp, r.data, COALESCE(r.name, a.name, x'') FROM (" rows ") r"         \
  " LEFT JOIN main.accounts a ON a.user_id = r.user_id ORDER BY r.score DESC, r.user_id"

// The row of the user ?2.
const char* const kUserRow = NAMED(
    "SELECT user_id, score, grp, data, NULL AS name FROM main.scores WHERE board = ?1 AND user_id = ?2"
    " UNION ALL SELECT user_id, score, grp, x'', name FROM main.seeded WHERE board = ?1 AND user_id = ?2")
    " LIMIT 1";
// Up to ?3 rows of the user ?2 and their friends, found from the circle's
// members, whatever the board's size.
#define CIRCLE "(SELECT ?2 AS id UNION SELECT friend_id FROM main.friends WHERE user_id = ?2) c CROSS JOIN "
const char* const kCircleRows = NAMED(
    "SELECT s.user_id AS user_id, s.score AS score, s.grp AS grp, s.data AS data, NULL AS name FROM " CIRCLE
    "main.scores s ON s.board = ?1 AND s.user_id = c.id"
    " UNION ALL SELECT s.user_id, s.score, s.grp, x'', s.name FROM " CIRCLE
    "main.seeded s ON s.board = ?1 AND s.user_id = c.id ORDER BY score DESC, user_id LIMIT ?3");
#undef CIRCLE
// The place (score, user) after ?2 places.
const char* const kPlaceAfter =
    "SELECT score, user_id FROM main.scores INDEXED BY scores_by_rank WHERE board = ?1 UNION ALL"
    " SELECT score, user_id FROM main.seeded INDEXED BY seeded_by_rank WHERE board = ?1"
    " ORDER BY score DESC, user_id LIMIT 1 OFFSET ?2";
// ?4 rows from the place (?2, ?3) on.
const char* const kRowsFrom = NAMED(
    PLACED_ROWS_WHERE("score = ?2 AND user_id >= ?3")
    " UNION ALL " PLACED_ROWS_WHERE("score < ?2")
    " ORDER BY score DESC, user_id LIMIT ?4");
// Rows ahead of the place (?2, ?3).
const char* const kCountAhead =
    "SELECT " COUNT_WHERE("score > ?2") " + " COUNT_WHERE("score = ?2 AND user_id < ?3");
// Rows between the places (?2, ?3) and (?4, ?5), the first ahead: of one
// score, and of two.
const char* const kCountBetweenInScore =
    "SELECT " COUNT_WHERE("score = ?2 AND user_id > ?3 AND user_id < ?5");
const char* const kCountBetween =
    "SELECT " COUNT_WHERE("score = ?2 AND user_id > ?3")
    " + " COUNT_WHERE("score < ?2 AND score > ?4")
    " + " COUNT_WHERE("score = ?4 AND user_id < ?5");
// clang-format on

// The database file made owner-only before SQLite opens it: it holds the
// passwords the server issued, which it must give back to a device that
// registers again. SQLite gives its journal files the same mode.
bool MakePrivateFile(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd == -1) {
    error = "cannot open " + path;
    return false;
  }
  struct stat info {};
  const bool ok = ::fstat(fd, &info) == 0 && ((info.st_mode & 077) == 0 || ::fchmod(fd, 0600) == 0);
  ::close(fd);
  if (!ok) error = "cannot make " + path + " owner-only";
  return ok;
}

}  // namespace

namespace {

const std::string kCommonHead = "{\"Common\":\"";
const std::string kCommonTail = "\"}";

}  // namespace

std::string ServerStore::CommonUniqueID(const std::string& text) {
  if (text.size() >= kCommonHead.size() + kCommonTail.size() &&
      text.compare(0, kCommonHead.size(), kCommonHead) == 0 &&
      text.compare(text.size() - kCommonTail.size(), kCommonTail.size(), kCommonTail) == 0)
    return text.substr(kCommonHead.size(), text.size() - kCommonHead.size() - kCommonTail.size());
  return text;
}

std::string ServerStore::InCommonForm(const std::string& id) { return kCommonHead + id + kCommonTail; }

bool ServerStore::Open(const std::string& folder, const DatabaseOptions& options, ServerLog& log,
                       std::string& error) {
  const std::string path = folder.empty() ? std::string(":memory:") : folder + "/" + kFileName;
  // Every way out below leaves the store closed and its reason said.
  const auto close = [&] {
    for (Reader& reader : mReaders) reader.database.Close();
    mDatabase.Close();
  };
  const auto refuse = [&](const std::string& why) {
    error = path + ": " + why;
    close();
    return false;
  };
  // The folder may be new, before the certificates are made in it.
  if (!folder.empty() && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make " + folder;
    return false;
  }
  if (!folder.empty() && !MakePrivateFile(path, error)) return false;
  if (!mDatabase.Open(path, options, error)) return refuse(error);
  {
    // Where the file system cannot share the log's index (some network
    // folders), SQLite stays in its rollback journal.
    std::string got;
    if (!mDatabase.Exec("PRAGMA journal_mode=WAL", &got)) return refuse(mDatabase.GetError());
    if (got != (folder.empty() ? "memory" : "wal"))
      return refuse("cannot keep a write-ahead log here (the journal mode stays \"" + got + "\")");
  }
  if (!mDatabase.Exec(kSettings)) return refuse(mDatabase.GetError());
  if (!MakeTables(error)) return refuse(error.empty() ? mDatabase.GetError() : error);
  if (!folder.empty() && !ImportAccountsFile(*this, folder, log, error)) {
    close();
    return false;
  }
  // The reads' own connection, which never writes.
  for (Reader& reader : mReaders) {
    if (folder.empty()) break;
    if (!reader.database.Open(path, options, error) || !reader.database.Exec("PRAGMA query_only=1"))
      return refuse(error.empty() ? reader.database.GetError() : error);
  }
  return true;
}

bool ServerStore::MakeTables(std::string& error) {
  // Whole or not at all, an earlier layout brought over with them.
  Database::Transaction change(mDatabase);
  std::int64_t application = 0, version = 0;
  std::vector<std::string> tables;
  {
    Statement mark(mDatabase, "PRAGMA application_id");
    if (mark.Step()) application = mark.Int(0);
    Statement layout(mDatabase, "PRAGMA user_version");
    if (layout.Step()) version = layout.Int(0);
    Statement names(mDatabase, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
    while (names.Step()) tables.push_back(names.Bytes(0));
    if (!mark.ok() || !layout.ok() || !names.ok()) return false;
  }
  // Earlier layouts had no mark: their tables tell them.
  std::string foreign;
  for (const std::string& table : tables) {
    const bool own = std::any_of(std::begin(kOwnTables), std::end(kOwnTables),
                                 [&](const char* name) { return table == name; });
    if (!own) foreign += (foreign.empty() ? "" : ", ") + table;
  }
  static const std::string kAccountsProbe = std::string(kAccountColumns) + "LIMIT 0";
  const bool ours = application == kApplicationID ||
                    (application == 0 && foreign.empty() && version <= 1 &&
                     (tables.empty() || Statement(mDatabase, kAccountsProbe.c_str()).Run()));
  if (!ours) {
    error = "not a database of this server (application id " + std::to_string(application) +
            (foreign.empty() ? std::string() : ", tables " + foreign) + ")";
    return false;
  }
  if (version > kSchemaVersion) {
    error = "made by a newer server (layout " + std::to_string(version) + ", this one reads up to " +
            std::to_string(kSchemaVersion) + ")";
    return false;
  }
  const bool earlier = version == 0 && !tables.empty();
  if (earlier && !mDatabase.Exec("ALTER TABLE accounts RENAME TO accounts_0")) return false;
  if (version == 1 && !mDatabase.Exec(kFromVersion1)) return false;
  if (!mDatabase.Exec(kSchema)) return false;
  if (earlier && !mDatabase.Exec(kFromVersion0)) return false;
  if (version == 0 && !mDatabase.Exec(kCountBoards)) return false;
  if (version < kSchemaVersion || application == 0) {
    const std::string mark = "PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                             "; PRAGMA application_id = " + std::to_string(kApplicationID);
    if (!mDatabase.Exec(mark.c_str())) return false;
  }
  return change.Commit();
}

ServerStore::ReadSlot::ReadSlot(ServerStore& store) {
  if (!store.mReaders[0].database.IsOpen()) {
    lock = std::unique_lock<std::mutex>(store.mLock);
    database = &store.mDatabase;
    return;
  }
  const std::size_t first = store.mNextReader++ % kReaders;
  for (std::size_t i = 0; i < kReaders; ++i) {
    Reader& reader = store.mReaders[(first + i) % kReaders];
    std::unique_lock<std::mutex> free(reader.lock, std::try_to_lock);
    if (free.owns_lock()) {
      lock = std::move(free);
      database = &reader.database;
      return;
    }
  }
  lock = std::unique_lock<std::mutex>(store.mReaders[first].lock);
  database = &store.mReaders[first].database;
}

ServerStore::Read::Read(ServerStore& store) : ReadSlot(store), View(*database), mSnapshot(mDatabase) {}

ServerStore::Change::Change(ServerStore& store, Database::Sync sync)
    : View(store.mDatabase), mLock(store.mLock), mTransaction(store.mDatabase, sync) {}

std::int64_t ServerStore::TakeFromAll(std::int64_t (Database::*take)()) {
  std::vector<std::unique_lock<std::mutex>> locks;
  for (Reader& reader : mReaders) locks.emplace_back(reader.lock);
  const std::lock_guard<std::mutex> writes(mLock);
  std::int64_t sum = (mDatabase.*take)();
  for (Reader& reader : mReaders) sum += (reader.database.*take)();
  return sum;
}

std::int64_t ServerStore::TakeFullScanSteps() { return TakeFromAll(&Database::TakeFullScanSteps); }

std::int64_t ServerStore::TakeMachineSteps() { return TakeFromAll(&Database::TakeMachineSteps); }

std::int64_t ServerStore::TakeBusyWaits() { return TakeFromAll(&Database::TakeBusyWaits); }

int ServerStore::View::Failed(ServerLog& log, const std::string& who) const {
  log.Add(who + "cannot commit: " + GetError());
  return kSQLError;
}

bool ServerStore::View::ReadAccount(Statement& row, Account& out) {
  if (!row.Step()) return false;
  out = Account();
  out.userID = UserOf(row.Int(0));
  out.authID = row.Bytes(1);
  out.authType = static_cast<int>(row.Int(2));
  out.password = row.Bytes(3);
  out.authPassword = row.Bytes(4);
  out.name = row.Bytes(5);
  out.disabled = row.Int(6) != 0;
  out.webToken = row.Bytes(7);
  Statement linked(mDatabase, "SELECT type, id FROM linked_ids WHERE user_id = ?1 ORDER BY rowid");
  linked.Bind(1, row.Int(0));
  while (linked.Step()) out.linked.emplace_back(static_cast<int>(linked.Int(0)), linked.Bytes(1));
  return linked.ok();
}

bool ServerStore::View::FindByAuthID(int type, const std::string& authID, Account& out) {
  static const std::string sql =
      std::string(kAccountColumns) +
      "WHERE auth_id = ?2 AND auth_type IN (?1, -1) ORDER BY auth_type = ?1 DESC LIMIT 1";
  Statement row(mDatabase, sql.c_str());
  return ReadAccount(row.Bind(1, type).Bind(2, authID), out);
}

bool ServerStore::View::FindByUserID(std::uint64_t user, Account& out) {
  if (user == 0 || user > kMaxUserID) return false;
  static const std::string sql = std::string(kAccountColumns) + "WHERE user_id = ?1";
  Statement row(mDatabase, sql.c_str());
  return ReadAccount(row.Bind(1, StoredUser(user)), out);
}

bool ServerStore::View::FindByUniqueID(int type, const std::string& id, Account& out) {
  // Its own id first, else its first linker: the index keeps an id's
  // linkers in the order they linked it.
  static const std::string sql = std::string(kAccountColumns) +
                                 "WHERE (auth_id = ?2 AND auth_type = ?1) OR user_id = "
                                 "(SELECT user_id FROM linked_ids WHERE type = ?1 AND id = ?2 "
                                 "ORDER BY rowid LIMIT 1) ORDER BY auth_id = ?2 DESC LIMIT 1";
  Statement row(mDatabase, sql.c_str());
  return ReadAccount(row.Bind(1, type).Bind(2, id), out);
}

bool ServerStore::View::FindByLinkedCommon(int type, const std::string& common, Account& out) {
  static const std::string sql = std::string(kAccountColumns) +
                                 "WHERE user_id = (SELECT user_id FROM linked_ids WHERE type = ?1 AND "
                                 "common = ?2 ORDER BY rowid LIMIT 1)";
  Statement row(mDatabase, sql.c_str());
  return ReadAccount(row.Bind(1, type).Bind(2, common), out);
}

bool ServerStore::View::FindHolder(int type, const std::string& id, Account& out) {
  const std::string common = CommonUniqueID(id);
  return FindByAuthID(type, common, out) || FindByAuthID(type, InCommonForm(common), out) ||
         FindByLinkedCommon(type, common, out);
}

std::size_t ServerStore::View::CountAccounts() {
  Statement count(mDatabase, "SELECT count(*) FROM accounts");
  return count.Step() ? static_cast<std::size_t>(count.Int(0)) : 0;
}

bool ServerStore::View::HasUserIDLeft() {
  Statement top(mDatabase, "SELECT max(user_id) FROM accounts");
  return top.Step() && top.Int(0) < static_cast<std::int64_t>(kMaxUserID);
}

bool ServerStore::Change::InsertAccount(Account& account) {
  const bool given = account.userID != 0;
  if ((given && account.userID > kMaxUserID) || (!given && !HasUserIDLeft())) {
    mDatabase.MarkFailed("no user id left");
    return false;
  }
  Statement insert(
      mDatabase,
      "INSERT INTO accounts(user_id, auth_id, auth_type, password, auth_password, name, disabled, "
      "web_token) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  // Without one the database gives the next id: one past the largest.
  if (given) insert.Bind(1, StoredUser(account.userID));
  insert.Bind(2, account.authID).Bind(3, account.authType).Bind(4, account.password);
  insert.Bind(5, account.authPassword).Bind(6, account.name).Bind(7, account.disabled ? 1 : 0);
  if (!insert.Bind(8, account.webToken).Run()) return false;
  if (!given) account.userID = UserOf(mDatabase.GetLastInsertID());
  return WriteLinked(account);
}

bool ServerStore::Change::UpdateAccount(const Account& account) {
  Statement update(mDatabase,
                   "UPDATE accounts SET auth_type = ?2, password = ?3, auth_password = ?4, name = ?5, "
                   "disabled = ?6, web_token = ?7 WHERE user_id = ?1");
  update.Bind(1, StoredUser(account.userID)).Bind(2, account.authType).Bind(3, account.password);
  update.Bind(4, account.authPassword).Bind(5, account.name).Bind(6, account.disabled ? 1 : 0);
  if (!update.Bind(7, account.webToken).Run()) return false;
  // Only the links it dropped go: one it kept keeps its row, and with it
  // its place among the id's linkers.
  Statement links(mDatabase, "SELECT type, id FROM linked_ids WHERE user_id = ?1");
  links.Bind(1, StoredUser(account.userID));
  std::vector<std::pair<int, std::string>> dropped;
  while (links.Step()) {
    std::pair<int, std::string> link(static_cast<int>(links.Int(0)), links.Bytes(1));
    if (std::find(account.linked.begin(), account.linked.end(), link) == account.linked.end())
      dropped.push_back(std::move(link));
  }
  if (!links.ok()) return false;
  for (const auto& [type, id] : dropped) {
    Statement drop(mDatabase, "DELETE FROM linked_ids WHERE user_id = ?1 AND type = ?2 AND id = ?3");
    if (!drop.Bind(1, StoredUser(account.userID)).Bind(2, type).Bind(3, id).Run()) return false;
  }
  return WriteLinked(account);
}

bool ServerStore::Change::WriteLinked(const Account& account) {
  // The bounds hold whatever a caller checked before.
  bool within = account.linked.size() <= kMaxLinkedIDs;
  for (const auto& [type, id] : account.linked) within = within && id.size() <= kMaxLinkedIDBytes;
  if (!within) {
    mDatabase.MarkFailed("linked ids past their bounds");
    return false;
  }
  for (const auto& [type, id] : account.linked) {
    Statement link(mDatabase,
                   "INSERT OR IGNORE INTO linked_ids(user_id, type, id, common) VALUES(?1, ?2, ?3, ?4)");
    if (!link.Bind(1, StoredUser(account.userID)).Bind(2, type).Bind(3, id).Bind(4, CommonUniqueID(id)).Run())
      return false;
  }
  return true;
}

bool ServerStore::View::FindValue(std::uint64_t user, const std::string& name, std::string& value) {
  Statement row(mDatabase, "SELECT value FROM profile_values WHERE user_id = ?1 AND name = ?2");
  if (!row.Bind(1, StoredUser(user)).Bind(2, name).Step()) return false;
  value = row.Bytes(0);
  return true;
}

std::size_t ServerStore::View::CountValues(std::uint64_t user) {
  Statement count(mDatabase, "SELECT count(*) FROM profile_values WHERE user_id = ?1");
  return count.Bind(1, StoredUser(user)).Step() ? static_cast<std::size_t>(count.Int(0)) : 0;
}

bool ServerStore::Change::PutValue(std::uint64_t user, const std::string& name, const std::string& value) {
  Statement put(mDatabase,
                "INSERT INTO profile_values(user_id, name, value) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(user_id, name) DO UPDATE SET value = excluded.value");
  return put.Bind(1, StoredUser(user)).Bind(2, name).Bind(3, value).Run();
}

bool ServerStore::Change::ClearValues(std::uint64_t user) {
  return Statement(mDatabase, "DELETE FROM profile_values WHERE user_id = ?1")
      .Bind(1, StoredUser(user))
      .Run();
}

bool ServerStore::Change::PutScore(std::uint32_t board, const BoardScore& score) {
  Statement put(mDatabase,
                "INSERT INTO scores(board, user_id, score, grp, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                "ON CONFLICT(board, user_id) DO UPDATE SET score = excluded.score, grp = excluded.grp, "
                "data = excluded.data WHERE excluded.score > scores.score");
  put.Bind(1, board).Bind(2, StoredUser(score.user)).Bind(3, StoredScore(score.score));
  return put.Bind(4, score.group).Bind(5, score.data).Run();
}

bool ServerStore::View::HasScore(std::uint32_t board, std::uint64_t user) {
  Statement row(mDatabase, "SELECT 1 FROM scores WHERE board = ?1 AND user_id = ?2");
  return row.Bind(1, board).Bind(2, StoredUser(user)).Step();
}

std::size_t ServerStore::View::CountBoards(std::uint64_t user) {
  Statement count(mDatabase, "SELECT count(*) FROM scores WHERE user_id = ?1");
  return count.Bind(1, StoredUser(user)).Step() ? static_cast<std::size_t>(count.Int(0)) : 0;
}

bool ServerStore::Change::PutSeededScore(std::uint32_t board, const BoardScore& score,
                                         const std::string& name) {
  Statement put(
      mDatabase,
      "INSERT OR REPLACE INTO main.seeded(board, user_id, score, grp, name) VALUES(?1, ?2, ?3, ?4, ?5)");
  put.Bind(1, board).Bind(2, StoredUser(score.user)).Bind(3, StoredScore(score.score));
  return put.Bind(4, score.group).Bind(5, name).Run();
}

std::vector<BoardRow> ServerStore::View::Rows(Statement& query) {
  std::vector<BoardRow> rows;
  while (query.Step()) {
    BoardRow row;
    row.score.user = UserOf(query.Int(0));
    row.score.score = ScoreOf(query.Int(1));
    row.score.group = static_cast<std::int32_t>(query.Int(2));
    row.score.data = query.Bytes(3);
    row.name = query.Bytes(4);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<BoardScore> ServerStore::View::GetBoard(std::uint32_t board) {
  std::vector<BoardScore> scores;
  for (BoardRow& row : GetRows(board, 1, std::numeric_limits<std::size_t>::max()))
    scores.push_back(std::move(row.score));
  return scores;
}

std::size_t ServerStore::View::CountBoard(std::uint32_t board) {
  Statement count(mDatabase,
                  "SELECT COALESCE((SELECT size FROM main.board_sizes WHERE board = ?1), 0) + "
                  "(SELECT count(*) FROM main.seeded WHERE board = ?1)");
  return count.Bind(1, board).Step() ? static_cast<std::size_t>(count.Int(0)) : 0;
}

std::vector<BoardRow> ServerStore::View::GetRows(std::uint32_t board, std::uint64_t first,
                                                 std::size_t count) {
  if (first == 0 || count == 0) return {};
  // The place the rows start at, then the rows from it: the skip to it
  // reads only the index, not the rows it passes.
  Statement at(mDatabase, kPlaceAfter);
  constexpr std::uint64_t kAll = std::numeric_limits<std::int64_t>::max();
  if (!at.Bind(1, board).Bind(2, static_cast<std::int64_t>(std::min<std::uint64_t>(first - 1, kAll))).Step())
    return {};
  Statement query(mDatabase, kRowsFrom);
  query.Bind(1, board).Bind(2, at.Int(0)).Bind(3, at.Int(1));
  std::vector<BoardRow> rows =
      Rows(query.Bind(4, static_cast<std::int64_t>(std::min<std::uint64_t>(count, kAll))));
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].rank = Place(first + i);
  return rows;
}

std::vector<BoardRow> ServerStore::View::GetCircleRows(std::uint32_t board, std::uint64_t user,
                                                       std::size_t count) {
  Statement query(mDatabase, kCircleRows);
  std::vector<BoardRow> rows =
      Rows(query.Bind(1, board).Bind(2, StoredUser(user)).Bind(3, static_cast<std::int64_t>(count)));
  // The first one's place counted from the top, each next one's from the
  // one before it: one walk down the board however many friends.
  std::uint64_t place = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    place += 1 + (i == 0 ? CountAhead(board, rows[i].score)
                         : CountBetween(board, rows[i - 1].score, rows[i].score));
    rows[i].rank = Place(place);
  }
  return rows;
}

std::vector<BoardRow> ServerStore::View::GetUserRow(std::uint32_t board, std::uint64_t user) {
  Statement query(mDatabase, kUserRow);
  std::vector<BoardRow> rows = Rows(query.Bind(1, board).Bind(2, StoredUser(user)));
  for (BoardRow& row : rows) row.rank = Place(1 + CountAhead(board, row.score));
  return rows;
}

std::uint64_t ServerStore::View::CountAhead(std::uint32_t board, const BoardScore& at) {
  Statement count(mDatabase, kCountAhead);
  count.Bind(1, board).Bind(2, StoredScore(at.score)).Bind(3, StoredUser(at.user));
  return count.Step() ? static_cast<std::uint64_t>(count.Int(0)) : 0;
}

std::uint64_t ServerStore::View::CountBetween(std::uint32_t board, const BoardScore& ahead,
                                              const BoardScore& behind) {
  Statement count(mDatabase, ahead.score == behind.score ? kCountBetweenInScore : kCountBetween);
  count.Bind(1, board).Bind(2, StoredScore(ahead.score)).Bind(3, StoredUser(ahead.user));
  count.Bind(4, StoredScore(behind.score)).Bind(5, StoredUser(behind.user));
  return count.Step() ? static_cast<std::uint64_t>(count.Int(0)) : 0;
}

bool ServerStore::Change::SetFriends(std::uint64_t user, const std::set<std::uint64_t>& friends) {
  if (!Statement(mDatabase, "DELETE FROM friends WHERE user_id = ?1").Bind(1, StoredUser(user)).Run())
    return false;
  for (const std::uint64_t other : friends) {
    Statement add(mDatabase, "INSERT OR IGNORE INTO friends(user_id, friend_id) VALUES(?1, ?2)");
    if (!add.Bind(1, StoredUser(user)).Bind(2, StoredUser(other)).Run()) return false;
  }
  return true;
}

}  // namespace LocalServer
