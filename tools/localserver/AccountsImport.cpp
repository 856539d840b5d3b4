#include "tools/localserver/AccountsImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/localserver/ServerLog.h"

namespace LocalServer {

namespace {

// No field the server wrote was longer: every text came in with a one-byte
// length.
constexpr std::size_t kMaxFieldBytes = 255;
// The fields of a line by their place, for the reasons.
const char* const kFieldNames[] = {"user id", "auth id",   "password",      "auth password",
                                   "name",    "auth type", "disabled flag", "linked field"};
constexpr std::size_t kLinkedField = 7;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Lower-case hexadecimal of whole bytes, else false.
bool FromHex(std::string_view hex, std::string& out) {
  out.clear();
  if (hex.size() % 2 != 0) return false;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high << 4 | low);
  }
  return true;
}

// Decimal digits only (no sign, no space), at most `high`.
bool Whole(std::string_view text, std::uint64_t high, std::uint64_t& out) {
  if (text.empty() || text.size() > 19) return false;
  out = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return out <= high;
}

AccountsLine PassedOver(AccountsLine& line, std::string why) {
  line.isAccount = false;
  line.why = std::move(why);
  line.account = Account();
  line.droppedLinks = 0;
  return std::move(line);
}

// The linked ids as the staging table keeps them: the file's own form,
// "type:id\n" each (an id read from the file holds no newline), read back
// by ReadLinked.
std::string LinkedText(const Account& account) {
  std::string text;
  for (const auto& [type, id] : account.linked) text += std::to_string(type) + ":" + id + "\n";
  return text;
}

// The "type:id\n" entries of a linked field, whole (ending with its
// newline), into the account: its first ServerStore::kMaxLinkedIDs that
// fit the store's bounds, the rest counted in `dropped`. False when an
// entry is not of its kind.
bool ReadLinked(std::string_view text, Account& account, std::size_t& dropped) {
  account.linked.clear();
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t close = text.find('\n', from);
    const std::size_t colon = text.find(':', from);
    std::uint64_t type = 0;
    if (close == std::string_view::npos || colon >= close ||
        !Whole(text.substr(from, colon - from), 255, type))
      return false;
    const std::size_t idBytes = close - colon - 1;
    if (account.linked.size() < ServerStore::kMaxLinkedIDs && idBytes <= ServerStore::kMaxLinkedIDBytes)
      account.linked.emplace_back(static_cast<int>(type), std::string(text.substr(colon + 1, idBytes)));
    else
      ++dropped;
    from = close + 1;
  }
  return true;
}

// The file a line at a time, through a buffer of fixed size: a line is
// held only up to kMaxAccountsLineBytes.
class LineReader {
 public:
  explicit LineReader(int fd) : mFd(fd), mChunk(64 * 1024) {}

  enum class Got {
    kLine,      // a whole line, without its newline
    kLongLine,  // a whole line past the bound, skipped
    kCutLine,   // the last bytes, without their newline
    kEnd,
    kFailed,  // a read failed (GetErrno)
  };
  Got Next(std::string& line) {
    line.clear();
    bool tooLong = false;
    for (;;) {
      if (mAt == mEnd) {
        if (mEnded) return line.empty() && !tooLong ? Got::kEnd : Got::kCutLine;
        const ssize_t got = ::read(mFd, mChunk.data(), mChunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
          mErrno = errno;
          return Got::kFailed;
        }
        mEnded = got == 0;
        mAt = 0;
        mEnd = static_cast<std::size_t>(got);
        continue;
      }
      const char* begin = mChunk.data() + mAt;
      const void* newline = std::memchr(begin, '\n', mEnd - mAt);
      const std::size_t take = newline != nullptr
                                   ? static_cast<std::size_t>(static_cast<const char*>(newline) - begin)
                                   : mEnd - mAt;
      if (!tooLong && line.size() + take > kMaxAccountsLineBytes) {
        tooLong = true;
        line.clear();
      }
      if (!tooLong) line.append(begin, take);
      mAt += take;
      if (newline != nullptr) {
        ++mAt;
        return tooLong ? Got::kLongLine : Got::kLine;
      }
    }
  }
  int GetErrno() const { return mErrno; }

 private:
  int mFd;
  std::vector<char> mChunk;
  std::size_t mAt = 0;
  std::size_t mEnd = 0;
  bool mEnded = false;
  int mErrno = 0;
};

// Closes the file whatever way the import ends.
class OpenFile {
 public:
  explicit OpenFile(int fd) : mFd(fd) {}
  ~OpenFile() {
    if (mFd != -1) ::close(mFd);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Get() const { return mFd; }

 private:
  int mFd;
};

std::string Errno(int number) { return std::strerror(number); }

// The import's tally for the log.
struct Tally {
  std::size_t lines = 0;
  std::size_t passedOver = 0;
  std::vector<std::string> reasons;
  std::size_t added = 0;
  std::size_t taken = 0;
  std::size_t droppedLinks = 0;

  void PassOver(std::size_t line, const std::string& why) {
    ++passedOver;
    if (reasons.size() < kShownAccountsReasons)
      reasons.push_back("line " + std::to_string(line) + " passed over: " + why);
  }
};

// What the file's lines say so far, by the first appearance of each auth
// id: in the main database, so that it spills to disk as it grows, and
// made and dropped inside the import's transaction, so that no database
// ever holds it.
const char* const kStage =
    "CREATE TABLE main.accounts_file_lines("
    " seq INTEGER PRIMARY KEY,"
    " user_id INTEGER NOT NULL UNIQUE,"
    " auth_id BLOB NOT NULL UNIQUE,"
    " auth_type INTEGER NOT NULL,"
    " password BLOB NOT NULL,"
    " auth_password BLOB NOT NULL,"
    " name BLOB NOT NULL,"
    " disabled INTEGER NOT NULL,"
    " linked BLOB NOT NULL,"
    " dropped INTEGER NOT NULL)";
const char* const kOwnerOfUser = "SELECT auth_id FROM main.accounts_file_lines WHERE user_id = ?1";
// A later line of an auth id keeps its place (the row id) and takes its
// user id with it.
const char* const kStageLine =
    "INSERT INTO main.accounts_file_lines(user_id, auth_id, auth_type, password, auth_password, name,"
    " disabled, linked, dropped) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
    " ON CONFLICT(auth_id) DO UPDATE SET user_id = excluded.user_id, auth_type = excluded.auth_type,"
    " password = excluded.password, auth_password = excluded.auth_password, name = excluded.name,"
    " disabled = excluded.disabled, linked = excluded.linked, dropped = excluded.dropped";
const char* const kStagedAccounts =
    "SELECT user_id, auth_id, auth_type, password, auth_password, name, disabled, linked, dropped"
    " FROM main.accounts_file_lines ORDER BY seq";
// Emptied before it is dropped: a drop of the full table would copy every
// page it frees to its statement journal, which is in memory here
// (temp_store=MEMORY); emptying it whole journals none.
const char* const kEmptyStage = "DELETE FROM main.accounts_file_lines";
const char* const kUnstage = "DROP TABLE main.accounts_file_lines";
const char* const kMarker = "SELECT value FROM meta WHERE key = 'imported accounts file'";
const char* const kMark = "INSERT INTO meta(key, value) VALUES('imported accounts file', ?1)";

// The file as the mark names it: a later file, or a copy put back, is
// another; the one whose move aside a kill cut short is the same.
std::string Identity(const struct stat& info) {
  return "inode " + std::to_string(info.st_ino) + " size " + std::to_string(info.st_size) + " modified " +
         std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

// Reads the lines into the staging table, then brings its accounts over in
// the order their auth ids first appeared (a platform id names its first
// linker), and sets the mark. Any failure leaves the change failed.
void BringOver(ServerStore::Change& change, int fd, const std::string& path, const std::string& identity,
               Tally& tally) {
  Database& db = change.GetDatabase();
  if (!Statement(db, kStage).Run()) return;
  LineReader reader(fd);
  std::string line;
  bool laterForm = false;
  while (change.ok()) {
    const LineReader::Got got = reader.Next(line);
    if (got == LineReader::Got::kEnd) break;
    if (got == LineReader::Got::kFailed) {
      change.MarkFailed("cannot read " + path + ": " + Errno(reader.GetErrno()));
      return;
    }
    if (got == LineReader::Got::kCutLine) {
      tally.PassOver(tally.lines + 1, "the last line was cut short");
      break;
    }
    const std::size_t number = ++tally.lines;
    if (got == LineReader::Got::kLongLine) {
      tally.PassOver(number, "longer than any line the server wrote (" +
                                 std::to_string(kMaxAccountsLineBytes) + " bytes)");
      continue;
    }
    const AccountsLine read = ReadAccountsLine(line, laterForm);
    laterForm = laterForm || read.laterForm;
    if (!read.isAccount) {
      tally.PassOver(number, read.why);
      continue;
    }
    const Account& account = read.account;
    const auto user = static_cast<std::int64_t>(account.userID);
    bool another = false;
    {
      Statement owner(db, kOwnerOfUser);
      another = owner.Bind(1, user).Step() && owner.Bytes(0) != account.authID;
      if (!owner.ok()) return;
    }
    if (another) {
      tally.PassOver(number, "its user id belongs to another account");
      continue;
    }
    Statement stage(db, kStageLine);
    stage.Bind(1, user).Bind(2, account.authID).Bind(3, account.authType).Bind(4, account.password);
    stage.Bind(5, account.authPassword).Bind(6, account.name).Bind(7, account.disabled ? 1 : 0);
    stage.Bind(8, LinkedText(account)).Bind(9, static_cast<std::int64_t>(read.droppedLinks)).Run();
  }
  if (!change.ok()) return;
  {
    Statement staged(db, kStagedAccounts);
    while (staged.Step()) {
      Account account;
      account.userID = static_cast<std::uint64_t>(staged.Int(0));
      account.authID = staged.Bytes(1);
      account.authType = static_cast<int>(staged.Int(2));
      account.password = staged.Bytes(3);
      account.authPassword = staged.Bytes(4);
      account.name = staged.Bytes(5);
      account.disabled = staged.Int(6) != 0;
      std::size_t past = 0;
      if (!ReadLinked(staged.Bytes(7), account, past) || past != 0) {
        change.MarkFailed("the staged linked ids of user " + std::to_string(account.userID) +
                          " do not read back");
        return;
      }
      // The database's own accounts stay: one of the file that would take
      // a user id or auth id of theirs is left out.
      Account other;
      if (change.FindByUserID(account.userID, other) ||
          change.FindByAuthID(account.authType, account.authID, other)) {
        ++tally.taken;
        continue;
      }
      if (!change.ok() || !change.InsertAccount(account)) return;
      ++tally.added;
      tally.droppedLinks += static_cast<std::size_t>(staged.Int(8));
    }
    if (!staged.ok()) return;
  }
  if (!Statement(db, kEmptyStage).Run() || !Statement(db, kUnstage).Run()) return;
  Statement(db, kMark).Bind(1, identity).Run();
}

// Renames without replacing a file of that name (errno EEXIST then).
bool RenameNew(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // A file system without the flag: looked at first, which only another
  // process moving files in the folder at that moment could outrun.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Moves the file to the first of `base`, `base`.2, ... that is free, never
// over another file: each is the only copy of what it holds. Owner-only
// (it holds the passwords), and the folder synced so that the move
// outlasts a power loss. The name it took, empty when it could not.
std::string PutAside(int fd, const std::string& path, const std::string& folder, const std::string& base,
                     ServerLog& log) {
  if (::fchmod(fd, 0600) != 0) log.Add("accounts: cannot make " + path + " owner-only: " + Errno(errno));
  constexpr int kNames = 1000;
  for (int n = 1; n <= kNames; ++n) {
    std::string to = folder + "/" + base;
    if (n > 1) to.append(".").append(std::to_string(n));
    if (!RenameNew(path, to)) {
      if (errno == EEXIST) continue;
      log.Add("accounts: cannot move " + path + " to " + to + ": " + Errno(errno));
      return std::string();
    }
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory == -1 || ::fsync(directory) != 0)
      log.Add("accounts: cannot sync " + folder + " after moving " + path + " to " + to + ": " +
              Errno(errno));
    if (directory != -1) ::close(directory);
    return to;
  }
  log.Add("accounts: cannot move " + path + " aside: " + base + " up to ." + std::to_string(kNames) +
          " are all taken");
  return std::string();
}

}  // namespace

AccountsLine ReadAccountsLine(std::string_view text, bool afterLaterForm) {
  AccountsLine line;
  // The fields between the spaces: the id, then four or seven in hex.
  const auto spaces = std::count(text.begin(), text.end(), ' ');
  if (spaces != 4 && spaces != 7) return PassedOver(line, "not a line of either form");
  std::string_view fields[8];
  const std::size_t count = static_cast<std::size_t>(spaces) + 1;
  for (std::size_t i = 0, at = 0; i < count; ++i) {
    const std::size_t stop = i + 1 < count ? text.find(' ', at) : text.size();
    fields[i] = text.substr(at, stop - at);
    at = stop + 1;
  }
  if (count == 5 && afterLaterForm) return PassedOver(line, "what is left of a line cut short");
  std::uint64_t userID = 0;
  if (!Whole(fields[0], ServerStore::kMaxUserID, userID) || userID == 0)
    return PassedOver(line, "the user id is not a number from 1 to 2^63-1");
  std::string decoded[8];
  for (std::size_t i = 1; i < count; ++i) {
    if (!FromHex(fields[i], decoded[i]))
      return PassedOver(line, std::string("the ") + kFieldNames[i] + " is not hexadecimal");
    if (i != kLinkedField && decoded[i].size() > kMaxFieldBytes)
      return PassedOver(line, std::string("the ") + kFieldNames[i] + " is longer than 255 bytes");
  }
  Account& account = line.account;
  account.userID = userID;
  account.authID = decoded[1];
  account.password = decoded[2];
  account.authPassword = decoded[3];
  account.name = decoded[4];
  if (count == 8) {
    line.laterForm = true;
    std::uint64_t type = 0;
    if (decoded[5] != "-1" && !Whole(decoded[5], 255, type))
      return PassedOver(line, "the auth type is not -1 or a number from 0 to 255");
    account.authType = decoded[5] == "-1" ? -1 : static_cast<int>(type);
    if (decoded[6] != "0" && decoded[6] != "1") return PassedOver(line, "the disabled flag is not 0 or 1");
    account.disabled = decoded[6] == "1";
    const std::string& linked = decoded[kLinkedField];
    if (!linked.empty() && linked.back() != '\n')
      return PassedOver(line, "the linked field does not end its last entry");
    if (!ReadLinked(linked, account, line.droppedLinks))
      return PassedOver(line, "a linked entry is not \"type:id\" of a type from 0 to 255");
  }
  line.isAccount = true;
  return line;
}

bool ImportAccountsFile(ServerStore& store, const std::string& folder, ServerLog& log, std::string& error) {
  const std::string path = folder + "/accounts";
  // Not blocking on a pipe of that name; a regular file is read as usual.
  const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  const int openErrno = errno;
  if (file.Get() == -1 && openErrno == ENOENT) return true;
  struct stat info {};
  std::string why;
  if (file.Get() == -1)
    why = Errno(openErrno);
  else if (::fstat(file.Get(), &info) != 0)
    why = Errno(errno);
  else if (!S_ISREG(info.st_mode))
    why = "not a regular file";
  const bool readable = why.empty();
  std::string marker;
  bool marked = false;
  {
    ServerStore::Read read(store);
    Statement row(read.GetDatabase(), kMarker);
    marked = row.Step();
    if (marked) marker = row.Bytes(0);
    if (!read.ok()) {
      error = "cannot read the database: " + read.GetError();
      return false;
    }
  }
  if (!marked && !readable) {
    error = "cannot read " + path + ": " + why;
    return false;
  }
  const std::string identity = readable ? Identity(info) : std::string();
  Tally tally;
  if (!marked) {
    bool committed = false;
    std::string failure;
    {
      // Synced before the file is moved aside, which the store's own
      // commits are not (synchronous=NORMAL in WAL).
      ServerStore::Change change(store, Database::Sync::AtCommit);
      // Another server on the folder may have brought it over meanwhile.
      {
        Statement row(change.GetDatabase(), kMarker);
        marked = row.Step();
        if (marked) marker = row.Bytes(0);
      }
      if (!marked) BringOver(change, file.Get(), path, identity, tally);
      committed = change.Commit();
      if (!committed) failure = change.GetError();
    }
    if (!committed) {
      error = "cannot bring " + path + " over: " + failure;
      return false;
    }
    if (!marked) {
      log.Add("accounts: brought " + std::to_string(tally.added) + " accounts over from " + path + " (" +
              std::to_string(tally.lines) + " lines, " + std::to_string(tally.passedOver) + " passed over, " +
              std::to_string(tally.taken) + " already taken (their user id or auth id), " +
              std::to_string(tally.droppedLinks) + " linked ids past the bounds)");
      for (const std::string& reason : tally.reasons) log.Add("accounts: " + reason);
      // Aside once it is in: the next start does not bring it over again.
      PutAside(file.Get(), path, folder, "accounts.imported", log);
      return true;
    }
  }
  if (!readable) {
    log.Add("accounts: cannot move " + path + " aside: " + why);
    return true;
  }
  if (marker == identity) {
    // The file brought over at an earlier start, whose move aside a kill
    // or a power loss cut short.
    const std::string to = PutAside(file.Get(), path, folder, "accounts.imported", log);
    if (!to.empty())
      log.Add("accounts: " + path + " was brought over at an earlier start; moved aside as " + to);
    return true;
  }
  const std::string to = PutAside(file.Get(), path, folder, "accounts.not-imported", log);
  log.Add("accounts: " + path +
          " not brought over: the database took in an accounts file at an earlier start " +
          "and takes in only one; " + (to.empty() ? "left where it is" : "kept as " + to));
  return true;
}

}  // namespace LocalServer
