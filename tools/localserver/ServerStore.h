#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/localserver/Database.h"

// What the local game server keeps of its players: accounts with their
// linked platform ids, the profiles' named values, the scoreboards' scores
// and the friends lists, in one SQLite database ("accounts.db" in the state
// folder, owner-only, in write-ahead-log mode; in memory when the server has
// no folder). Every change is one transaction committed before its answer
// goes out, so a killed server loses nothing it answered, and one that
// cannot be committed (a full disk, an I/O error, another process holding
// the lock) keeps nothing. Lookups go by key or index, never by a scan of
// the accounts, and a board's queries walk its place index from where they
// start. An account is named by its auth type and id together; a platform
// id names the account whose own id it is, else the first that linked it.
// A database of an earlier layout is brought to this one as it opens, one
// of another program is refused; an accounts file of the earlier line
// format found in the folder is brought over once and kept aside as
// "accounts.imported" (a later one as "accounts.not-imported", see
// AccountsImport.h).
//
// Reads and changes each go through a view, which answers false for a row
// that is not there and for one it could not read: ok() tells them apart.
// A Read is one moment of the database on a connection of its own, so that
// reads neither wait for a change nor hold one up; a Change is the one
// writer at a time and its transaction.
//
//   ServerStore::Change change(store);
//   Account account;
//   if (change.FindByUserID(user, account)) { account.name = name; change.UpdateAccount(account); }
//   if (!change.Commit()) ... answer the failure; nothing changed

namespace LocalServer {

class ServerLog;

struct Account {
  std::uint64_t userID = 0;
  std::string password;      // issued by the server
  std::string authPassword;  // the platform credential given at registration
  std::string name;
  int authType = -1;
  std::string authID;
  // Deleted private data: sign-ins answer 70 until one forces it back.
  bool disabled = false;
  // Platform accounts linked to this one: (account type, unique id), in the
  // order they were linked.
  std::vector<std::pair<int, std::string>> linked;
  std::string webToken;
};

struct BoardScore {
  std::uint64_t user = 0;
  std::uint64_t score = 0;
  std::int32_t group = 0;
  std::string data;
};

// A row of a board as a query shows it: its place (from 1) and its player's
// name.
struct BoardRow {
  std::uint32_t rank = 0;
  BoardScore score;
  std::string name;
};

class ServerStore {
 public:
  // What one account may keep: the game links one id per platform, asks
  // for ids with one-byte lengths, and keeps a few named values and one
  // score per table and mode.
  static constexpr std::size_t kMaxLinkedIDs = 16;
  static constexpr std::size_t kMaxLinkedIDBytes = 255;
  static constexpr std::size_t kMaxValues = 256;
  static constexpr std::size_t kMaxValueNameBytes = 255;
  static constexpr std::size_t kMaxValueBytes = 1024;
  static constexpr std::size_t kMaxBoardsPerAccount = 1024;
  // The largest user id a database row holds.
  static constexpr std::uint64_t kMaxUserID = 0x7FFFFFFFFFFFFFFFull;
  static constexpr const char* kFileName = "accounts.db";

  ServerStore() = default;
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  // Opens the folder's database, making it and bringing an earlier accounts
  // file over when due; an empty folder keeps everything in memory. False
  // with the reason; the store then answers every read and change as
  // failed.
  bool Open(const std::string& folder, const DatabaseOptions& options, ServerLog& log, std::string& error);
  bool IsOpen() const { return mDatabase.IsOpen(); }

  // See Database::TakeFullScanSteps, TakeMachineSteps and TakeBusyWaits;
  // of both connections.
  std::int64_t TakeFullScanSteps();
  std::int64_t TakeMachineSteps();
  std::int64_t TakeBusyWaits();

  // A unique id's common form: {"Common":"<id>"} gives the id, any other
  // text is the id itself.
  static std::string CommonUniqueID(const std::string& text);
  // The id in that form: {"Common":"<id>"}.
  static std::string InCommonForm(const std::string& id);

 private:
  // A reads connection taken for a Read, its lock held: a free one, else
  // one in turn; in a store in memory, the writer's.
  struct ReadSlot {
    explicit ReadSlot(ServerStore& store);
    std::unique_lock<std::mutex> lock;
    Database* database = nullptr;
  };

 public:
  // The queries, on the connection of a Read or a Change. Each false both
  // when there is no such row and when it could not be read; counts are 0
  // then. ok() is false once anything of the view failed.
  class View {
   public:
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    bool ok() const { return !mDatabase.HasFailed(); }
    // Why the view failed.
    std::string GetError() const { return mDatabase.GetError(); }
    // A view that failed: logged after `who` with the reason; the result
    // to answer (6, SQLError).
    int Failed(ServerLog& log, const std::string& who) const;
    // For statements of the store's own (the import's) in this view.
    Database& GetDatabase() { return mDatabase; }

    // The account of that type and auth id; one of an accounts file that
    // told no type (-1) stands for any type.
    bool FindByAuthID(int type, const std::string& authID, Account& out);
    bool FindByUserID(std::uint64_t user, Account& out);
    // The account of that type whose own id is exactly `id`, else the
    // first that linked exactly `id`.
    bool FindByUniqueID(int type, const std::string& id, Account& out);
    // The first account that linked an id of that type whose common form
    // (see CommonUniqueID) is `common`.
    bool FindByLinkedCommon(int type, const std::string& common, Account& out);
    // The account a platform id of that type names, in any of its forms:
    // its own auth id, else its first linker.
    bool FindHolder(int type, const std::string& id, Account& out);
    std::size_t CountAccounts();
    bool HasUserIDLeft();

    // The profile's named values.
    bool FindValue(std::uint64_t user, const std::string& name, std::string& value);
    std::size_t CountValues(std::uint64_t user);

    bool HasScore(std::uint32_t board, std::uint64_t user);
    std::size_t CountBoards(std::uint64_t user);
    // The board best first, equal scores by user id.
    std::vector<BoardScore> GetBoard(std::uint32_t board);
    std::size_t CountBoard(std::uint32_t board);
    // Up to `count` rows from place `first` (from 1); of the circle, only
    // the rows of `user` and the users on their friends list; of the user,
    // theirs. Their work grows with the places they pass, not with the
    // board.
    std::vector<BoardRow> GetRows(std::uint32_t board, std::uint64_t first, std::size_t count);
    std::vector<BoardRow> GetCircleRows(std::uint32_t board, std::uint64_t user, std::size_t count);
    std::vector<BoardRow> GetUserRow(std::uint32_t board, std::uint64_t user);

   protected:
    explicit View(Database& database) : mDatabase(database) {}
    ~View() = default;
    bool ReadAccount(Statement& row, Account& out);
    Database& mDatabase;

   private:
    std::vector<BoardRow> Rows(Statement& query);
    // Rows of the board ahead of a row's place, and between two rows'
    // places (the first ahead of the second).
    std::uint64_t CountAhead(std::uint32_t board, const BoardScore& at);
    std::uint64_t CountBetween(std::uint32_t board, const BoardScore& ahead, const BoardScore& behind);
  };

  // Reads of one moment, beside any change and beside each other.
  class Read : private ReadSlot, public View {
   public:
    explicit Read(ServerStore& store);

   private:
    Database::Snapshot mSnapshot;
  };

  // The one change at a time: its reads see what it wrote; each write false
  // when its statement failed, and the change then cannot commit.
  class Change : public View {
   public:
    explicit Change(ServerStore& store, Database::Sync sync = Database::Sync::AsSet);
    // True once everything is on file; false keeps nothing of it.
    bool Commit() { return mTransaction.Commit(); }
    // Something the change needed could not be done.
    void MarkFailed(const std::string& why) { mDatabase.MarkFailed(why); }

    // False also when no user id is left.
    bool InsertAccount(Account& account);
    // Its fields and linked ids as they are now; the user id names it. A
    // link it kept keeps its place among the linkers of its id.
    bool UpdateAccount(const Account& account);
    bool PutValue(std::uint64_t user, const std::string& name, const std::string& value);
    bool ClearValues(std::uint64_t user);
    // Keeps the user's better score of the board.
    bool PutScore(std::uint32_t board, const BoardScore& score);
    // Made-up rows for this run: every start empties them.
    bool PutSeededScore(std::uint32_t board, const BoardScore& score, const std::string& name);
    bool SetFriends(std::uint64_t user, const std::set<std::uint64_t>& friends);

   private:
    bool WriteLinked(const Account& account);
    std::unique_lock<std::mutex> mLock;
    Database::Transaction mTransaction;
  };

 private:
  // The tables, made or brought to this layout; false with the reason.
  bool MakeTables(std::string& error);

  // The writer: one Change at a time.
  std::mutex mLock;
  Database mDatabase;
  // Reads go to connections of their own, so that a long one (a page deep
  // in a large board) keeps no other waiting; a store in memory has one
  // connection, and its reads take the writer's lock.
  static constexpr std::size_t kReaders = 4;
  struct Reader {
    std::mutex lock;
    Database database;
  };
  std::array<Reader, kReaders> mReaders;
  std::atomic<std::size_t> mNextReader{0};
  // Runs `take` on every connection with every lock held; the sum.
  std::int64_t TakeFromAll(std::int64_t (Database::*take)());
};

}  // namespace LocalServer
