#pragma once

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
// folder, owner-only; in memory when the server has no folder). Every change
// is one transaction committed before its answer goes out, so a killed
// server loses nothing it answered, and one that cannot be committed (a full
// disk, an I/O error, another process holding the lock) changes nothing.
// Lookups go by key or index, never by a scan of the accounts, and a board's
// queries walk its place index from where they start. An account is named by
// its auth type and id together. A database of the first layout is brought
// to this one as it opens; an accounts file of the earlier line format found
// in the folder is brought over once and kept aside as "accounts.imported".
//
// One lock guards it: reads hold Lock(), changes (the run's seeded rows
// too) a Change, which is both the lock and the transaction.
//
//   ServerStore::Change change(store);
//   Account account;
//   if (store.FindByUserID(user, account)) { account.name = name; store.UpdateAccount(account); }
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

  ServerStore() = default;
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  // Opens the folder's database, making it and bringing an earlier accounts
  // file over when due; an empty folder keeps everything in memory. False
  // with the reason; the store then answers every change as failed.
  bool Open(const std::string& folder, const DatabaseOptions& options, ServerLog& log, std::string& error);
  bool IsOpen() const { return mDatabase.IsOpen(); }
  static constexpr const char* kFileName = "accounts.db";

  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mLock); }
  class Change {
   public:
    explicit Change(ServerStore& store) : mLock(store.mLock), mTransaction(store.mDatabase) {}
    bool Commit() { return mTransaction.Commit(); }

   private:
    std::unique_lock<std::mutex> mLock;
    Database::Transaction mTransaction;
  };

  // Why the last statement failed.
  std::string GetError() const { return mDatabase.GetError(); }
  // A change that could not be committed: logged after `who` with the
  // reason; the result to answer (6, SQLError).
  int Failed(ServerLog& log, const std::string& who);
  // See Database::TakeFullScanSteps and TakeMachineSteps.
  std::int64_t TakeFullScanSteps() { return mDatabase.TakeFullScanSteps(); }
  std::int64_t TakeMachineSteps() { return mDatabase.TakeMachineSteps(); }

  // Everything below with the lock held; the writes inside a Change, each
  // false when its statement failed (the Change then cannot commit).

  // The account of that type and auth id; one of an accounts file that
  // told no type (-1) stands for any type.
  bool FindByAuthID(int type, const std::string& authID, Account& out);
  bool FindByUserID(std::uint64_t user, Account& out);
  // The account of that type whose own id or a linked one is exactly `id`;
  // the oldest when several linked it.
  bool FindByUniqueID(int type, const std::string& id, Account& out);
  // The oldest account that linked an id of that type whose common form
  // (see CommonUniqueID) is `common`.
  bool FindByLinkedCommon(int type, const std::string& common, Account& out);
  std::size_t CountAccounts();

  // False also when no user id is left.
  bool InsertAccount(Account& account);
  bool HasUserIDLeft();
  // Its fields and linked ids as they are now; the user id names it.
  bool UpdateAccount(const Account& account);

  // The profile's named values.
  bool FindValue(std::uint64_t user, const std::string& name, std::string& value);
  std::size_t CountValues(std::uint64_t user);
  bool PutValue(std::uint64_t user, const std::string& name, const std::string& value);
  bool ClearValues(std::uint64_t user);

  // Keeps the user's better score of the board.
  bool PutScore(std::uint32_t board, const BoardScore& score);
  bool HasScore(std::uint32_t board, std::uint64_t user);
  std::size_t CountBoards(std::uint64_t user);
  // Made-up rows, kept for this run only (not on file).
  bool PutSeededScore(std::uint32_t board, const BoardScore& score, const std::string& name);
  // The board best first, equal scores by user id.
  std::vector<BoardScore> GetBoard(std::uint32_t board);
  std::size_t CountBoard(std::uint32_t board);
  // Up to `count` rows from place `first` (from 1); of the circle, only the
  // rows of `user` and the users on their friends list; of the user, theirs.
  // Their work grows with the places they pass, not with the board.
  std::vector<BoardRow> GetRows(std::uint32_t board, std::uint64_t first, std::size_t count);
  std::vector<BoardRow> GetCircleRows(std::uint32_t board, std::uint64_t user, std::size_t count);
  std::vector<BoardRow> GetUserRow(std::uint32_t board, std::uint64_t user);

  bool SetFriends(std::uint64_t user, const std::set<std::uint64_t>& friends);

  // A unique id's common form: {"Common":"<id>"} gives the id, any other
  // text is the id itself.
  static std::string CommonUniqueID(const std::string& text);
  // The id in that form: {"Common":"<id>"}.
  static std::string InCommonForm(const std::string& id);

 private:
  // The tables, made or brought to this layout.
  bool MakeTables(std::string& error);
  bool Import(const std::string& folder, ServerLog& log, std::string& error);
  bool ReadAccount(class Statement& row, Account& out);
  bool WriteLinked(const Account& account);
  std::vector<BoardRow> Rows(class Statement& query);
  // Rows of the board ahead of a row's place, and between two rows' places
  // (the first ahead of the second).
  std::uint64_t CountAhead(std::uint32_t board, const BoardScore& at);
  std::uint64_t CountBetween(std::uint32_t board, const BoardScore& ahead, const BoardScore& behind);

  std::mutex mLock;
  Database mDatabase;
};

}  // namespace LocalServer
