// The local server's board queries on a large board: the store's walk down
// the place index beside the plain SQL that ranks the whole board with
// ROW_NUMBER() and keeps the rows asked for, on the same database file
// through the sqlite3 C API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tools/localserver/ServerLog.h"
#include "tools/localserver/ServerStore.h"

namespace {

using LocalServer::BoardRow;
using LocalServer::ServerStore;

constexpr std::uint32_t kBoard = 260;
// A small board beside it, so that every query has to keep to its board.
constexpr std::uint32_t kOtherBoard = 261;
constexpr std::uint64_t kOtherRows = 1000;

[[noreturn]] void GiveUp(const std::string& why) {
  std::fprintf(stderr, "bench_localserver_board: %s\n", why.c_str());
  std::abort();
}

// The plain queries, as a first version would write them: rank the board,
// keep the places asked for, name them. The store keeps scores with the top
// bit flipped, so the stored column sorts as the score does.
#define RANKED_ROWS                                                                               \
  "SELECT r.user_id, r.score, r.grp, r.data, COALESCE(a.name, x''), r.place FROM"                 \
  " (SELECT user_id, score, grp, data, ROW_NUMBER() OVER (ORDER BY score DESC, user_id) AS place" \
  " FROM scores WHERE board = ?1) r LEFT JOIN accounts a ON a.user_id = r.user_id "
const char* const kPlainPage = RANKED_ROWS "WHERE r.place BETWEEN ?2 AND ?3 ORDER BY r.place";
const char* const kPlainUser = RANKED_ROWS "WHERE r.user_id = ?2";
#undef RANKED_ROWS
// A more careful one: rank only the index's keys, then read the rows kept.
#define RANKED_KEYS                                                                          \
  "SELECT s.user_id, s.score, s.grp, s.data, COALESCE(a.name, x''), r.place FROM"            \
  " (SELECT user_id, ROW_NUMBER() OVER (ORDER BY score DESC, user_id) AS place"              \
  " FROM scores WHERE board = ?1) r JOIN scores s ON s.board = ?1 AND s.user_id = r.user_id" \
  " LEFT JOIN accounts a ON a.user_id = r.user_id "
const char* const kKeysPage = RANKED_KEYS "WHERE r.place BETWEEN ?2 AND ?3 ORDER BY r.place";
const char* const kKeysUser = RANKED_KEYS "WHERE r.user_id = ?2";
#undef RANKED_KEYS
const char* const kPlainCount = "SELECT count(*) FROM scores WHERE board = ?1";

// The plain SQL's two forms.
enum class Form { Rows, Keys };

// A board of kRows scores and its players' accounts, written in one change,
// with a connection of its own on the same file for the plain SQL. A board
// of a million rows takes about 40 s to write, and one plain query on
// it seconds: that size is measured on the real server instead.
constexpr std::uint64_t kRows = 100000;

class Board {
 public:
  Board() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_board_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) GiveUp("cannot make a folder under " + pattern);
    mFolder = pattern;
    std::string error;
    if (!mStore.Open(mFolder, LocalServer::DatabaseOptions(), mLog, error)) GiveUp(error);
    {
      ServerStore::Change change(mStore);
      std::mt19937_64 random(kRows);
      for (std::uint64_t user = 1; user <= kRows + kOtherRows; ++user) {
        LocalServer::Account account;
        account.userID = user;
        account.authType = 9;
        account.authID = "device-" + std::to_string(user);
        account.password = "0123456789abcdef0123456789abcdef";
        account.name = "Player " + std::to_string(user);
        if (!change.InsertAccount(account)) GiveUp(change.GetError());
        LocalServer::BoardScore score;
        score.user = user;
        // About one score in a hundred shared with another player.
        score.score = (random() % (kRows * 50)) * 10;
        score.data = std::string(8, static_cast<char>('a' + user % 26));
        if (!change.PutScore(user <= kRows ? kBoard : kOtherBoard, score)) GiveUp(change.GetError());
      }
      if (!change.Commit()) GiveUp(change.GetError());
    }
    const std::string path = mFolder + "/" + ServerStore::kFileName;
    if (sqlite3_open_v2(path.c_str(), &mPlain, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      GiveUp("cannot open " + path);
    // Both sides read the file itself, not a log of the whole build; the
    // plain connection only reads after that.
    if (sqlite3_exec(mPlain, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA query_only=1", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
      GiveUp(sqlite3_errmsg(mPlain));
    mPage[0] = Prepare(kPlainPage);
    mPage[1] = Prepare(kKeysPage);
    mUser[0] = Prepare(kPlainUser);
    mUser[1] = Prepare(kKeysUser);
    mCount = Prepare(kPlainCount);
    ServerStore::Read read(mStore);
    if (read.CountBoard(kBoard) != kRows) GiveUp("the board was not counted");
  }
  ~Board() {
    for (sqlite3_stmt* statement : {mPage[0], mPage[1], mUser[0], mUser[1], mCount})
      sqlite3_finalize(statement);
    sqlite3_close(mPlain);
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  ServerStore& Store() { return mStore; }

  // The plain forms of a page and of one user's row.
  std::vector<BoardRow> PlainPage(Form form, std::uint64_t first, std::uint64_t count) {
    sqlite3_stmt* page = mPage[form == Form::Rows ? 0 : 1];
    sqlite3_bind_int64(page, 1, kBoard);
    sqlite3_bind_int64(page, 2, static_cast<sqlite3_int64>(first));
    sqlite3_bind_int64(page, 3, static_cast<sqlite3_int64>(first + count - 1));
    return Run(page);
  }
  std::vector<BoardRow> PlainUser(Form form, std::uint64_t user) {
    sqlite3_stmt* row = mUser[form == Form::Rows ? 0 : 1];
    sqlite3_bind_int64(row, 1, kBoard);
    sqlite3_bind_int64(row, 2, static_cast<sqlite3_int64>(user));
    return Run(row);
  }
  std::size_t PlainCount() {
    sqlite3_bind_int64(mCount, 1, kBoard);
    const std::size_t size =
        sqlite3_step(mCount) == SQLITE_ROW ? static_cast<std::size_t>(sqlite3_column_int64(mCount, 0)) : 0;
    sqlite3_reset(mCount);
    return size;
  }

 private:
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(mPlain, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
      GiveUp(sqlite3_errmsg(mPlain));
    return statement;
  }
  // The rows as the store gives them.
  static std::vector<BoardRow> Run(sqlite3_stmt* statement) {
    std::vector<BoardRow> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      BoardRow row;
      row.score.user = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 0));
      row.score.score = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 1)) ^ (1ull << 63);
      row.score.group = static_cast<std::int32_t>(sqlite3_column_int64(statement, 2));
      row.score.data.assign(static_cast<const char*>(sqlite3_column_blob(statement, 3)),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, 3)));
      row.name.assign(static_cast<const char*>(sqlite3_column_blob(statement, 4)),
                      static_cast<std::size_t>(sqlite3_column_bytes(statement, 4)));
      row.rank = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 5));
      rows.push_back(std::move(row));
    }
    sqlite3_reset(statement);
    return rows;
  }

  std::string mFolder;
  LocalServer::ServerLog mLog;
  ServerStore mStore;
  sqlite3* mPlain = nullptr;
  sqlite3_stmt* mPage[2] = {};
  sqlite3_stmt* mUser[2] = {};
  sqlite3_stmt* mCount = nullptr;
};

// Built once per process, when the first benchmark runs.
Board& TheBoard() {
  static Board board;
  return board;
}

// The forms must give the same rows, else the timings compare nothing.
void Check(const std::vector<BoardRow>& ours, const std::vector<BoardRow>& plain, std::size_t expected) {
  bool same = ours.size() == plain.size() && ours.size() == expected;
  for (std::size_t i = 0; same && i < ours.size(); ++i)
    same = ours[i].rank == plain[i].rank && ours[i].score.user == plain[i].score.user &&
           ours[i].score.score == plain[i].score.score && ours[i].name == plain[i].name &&
           ours[i].score.data == plain[i].score.data;
  if (!same) GiveUp("the store and the plain query disagree");
}

// Ten rows from the top (argument 0) or from the middle place on (1).
std::uint64_t PageStart(const benchmark::State& state) { return state.range(0) == 0 ? 1 : kRows / 2 + 1; }
// A player in the middle of the board.
constexpr std::uint64_t kMiddleUser = kRows / 2 + 7;

void BM_Page_Store(benchmark::State& state) {
  Board& board = TheBoard();
  const std::uint64_t first = PageStart(state);
  {
    ServerStore::Read read(board.Store());
    const std::vector<BoardRow> ours = read.GetRows(kBoard, first, 10);
    Check(ours, board.PlainPage(Form::Rows, first, 10), 10);
    Check(ours, board.PlainPage(Form::Keys, first, 10), 10);
  }
  for (auto _ : state) {
    ServerStore::Read read(board.Store());
    std::vector<BoardRow> rows = read.GetRows(kBoard, first, 10);
    benchmark::DoNotOptimize(rows.data());
  }
}

template <Form F>
void BM_Page_Plain(benchmark::State& state) {
  Board& board = TheBoard();
  const std::uint64_t first = PageStart(state);
  for (auto _ : state) {
    std::vector<BoardRow> rows = board.PlainPage(F, first, 10);
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_UserRow_Store(benchmark::State& state) {
  Board& board = TheBoard();
  {
    ServerStore::Read read(board.Store());
    const std::vector<BoardRow> ours = read.GetUserRow(kBoard, kMiddleUser);
    Check(ours, board.PlainUser(Form::Rows, kMiddleUser), 1);
    Check(ours, board.PlainUser(Form::Keys, kMiddleUser), 1);
  }
  std::uint32_t place = 0;
  for (auto _ : state) {
    ServerStore::Read read(board.Store());
    std::vector<BoardRow> rows = read.GetUserRow(kBoard, kMiddleUser);
    benchmark::DoNotOptimize(rows.data());
    place = rows[0].rank;
  }
  // Its cost grows with the place.
  state.counters["place"] = place;
}

template <Form F>
void BM_UserRow_Plain(benchmark::State& state) {
  Board& board = TheBoard();
  for (auto _ : state) {
    std::vector<BoardRow> rows = board.PlainUser(F, kMiddleUser);
    benchmark::DoNotOptimize(rows.data());
  }
}

// The size every answer tells: kept as rows come and go, against counting.
void BM_Count_Store(benchmark::State& state) {
  Board& board = TheBoard();
  {
    ServerStore::Read read(board.Store());
    if (read.CountBoard(kBoard) != board.PlainCount()) GiveUp("the sizes disagree");
  }
  for (auto _ : state) {
    ServerStore::Read read(board.Store());
    benchmark::DoNotOptimize(read.CountBoard(kBoard));
  }
}

void BM_Count_PlainCount(benchmark::State& state) {
  Board& board = TheBoard();
  for (auto _ : state) benchmark::DoNotOptimize(board.PlainCount());
}

void Pages(benchmark::internal::Benchmark* b) {
  b->ArgName("deep")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Page_Store)->Apply(Pages);
BENCHMARK(BM_Page_Plain<Form::Rows>)->Name("BM_Page_PlainRowNumber")->Apply(Pages);
BENCHMARK(BM_Page_Plain<Form::Keys>)->Name("BM_Page_PlainRankedKeys")->Apply(Pages);
BENCHMARK(BM_UserRow_Store)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UserRow_Plain<Form::Rows>)->Name("BM_UserRow_PlainRowNumber")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UserRow_Plain<Form::Keys>)->Name("BM_UserRow_PlainRankedKeys")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Count_Store)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Count_PlainCount)->Unit(benchmark::kMicrosecond);

}  // namespace
