/*
 * Answers the scoreboard service 'S' on the transaction channel and gives the server direct calls
 * to read boards, set scores and friends, and seed boards, all through ServerStore. Each store
 * access opens a Read or a Change; a Change takes effect only through Commit, and a failing put or
 * commit ends the call uncommitted. Answer reads the marker byte 6 and a task, requires a
 * signed-in user, then decodes the task's fields with Reader and writes the reply with Writer.
 */
#include "tools/localserver/ScoreboardService.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "tools/localserver/ServerLog.h"
#include "tools/localserver/Wire.h"

namespace LocalServer {

namespace {

// A reply's count byte tells at most this many rows.
constexpr std::size_t kMaxRows = 255;

}  // namespace

std::vector<ScoreboardService::Score> ScoreboardService::GetBoard(std::uint32_t board) {
  ServerStore::Read read(mStore);
  return read.GetBoard(board);
}

bool ScoreboardService::SetScore(std::uint32_t board, const Score& score) {
  ServerStore::Change change(mStore);
  // The short circuit skips Commit when the put fails.
  return change.PutScore(board, score) && change.Commit();
}

bool ScoreboardService::SetFriends(std::uint64_t user, const std::set<std::uint64_t>& friends) {
  ServerStore::Change change(mStore);
  return change.SetFriends(user, friends) && change.Commit();
}

// Seeds users from kSeededUsers + 1 upward, at most kMaxSeeded of them, with falling scores from
// 10 * count: count 3 gives 30, 20 and 10. The first failed put, or a failed commit, sets error
// from the change.
bool ScoreboardService::Seed(std::uint32_t board, std::uint32_t count, std::string& error) {
  ServerStore::Change change(mStore);
  const auto failed = [&] {
    error = change.GetError();
    return false;
  };
  for (std::uint32_t n = 1; n <= count && n <= kMaxSeeded; ++n) {
    Score score;
    score.user = kSeededUsers + n;
    score.score = 10ull * (count + 1 - n);
    score.group = std::numeric_limits<std::int32_t>::min();
    char name[32];
    std::snprintf(name, sizeof name, "Seeded %03u", static_cast<unsigned>(n));
    if (!change.PutSeededScore(board, score, name)) return failed();
  }
  return change.Commit() || failed();
}

// Each row is rank, user, name, score, the group as its unsigned bit pattern, eight zero bytes,
// data and two zero bytes; the board's full size follows the rows. The first byte of the Writer's
// output is dropped, so the reply starts at the count byte.
std::string ScoreboardService::Rows(const std::vector<BoardRow>& rows, std::size_t size) {
  Writer out('S');
  out.Uint(rows.size(), 1);
  for (const BoardRow& row : rows) {
    out.Uint(row.rank, 4).Uint(row.score.user, 8).Text1L(row.name);
    out.Uint(row.score.score, 8).Uint(static_cast<std::uint32_t>(row.score.group), 4).Uint(0, 8);
    out.Text1L(row.score.data).Uint(0, 2);
  }
  out.Uint(size, 4);
  return out.bytes.substr(1);
}

int ScoreboardService::Answer(Session& session, const std::string& request, std::string& reply) {
  Reader in(request);
  const int marker = static_cast<int>(in.Uint(1));
  const int task = static_cast<int>(in.Uint(1));
  // The marker is checked before the sign-in, so a malformed request gets kInvalidPacket even
  // without a user.
  if (!in.ok() || marker != 6) {
    mServer.GetLog().Add(session.name + "S malformed");
    return kInvalidPacket;
  }
  const std::uint64_t user = mUsers.GetSignedInUser(session.id);
  if (user == 0) {
    mServer.GetLog().Add(session.name + "S " + std::to_string(task) + " not signed in -> 3");
    return kNotSignedIn;
  }
  std::string what;
  switch (task) {
    case 0: {
      const int type = static_cast<int>(in.Uint(1));
      const std::size_t count = static_cast<std::size_t>(in.Uint(1));
      std::vector<std::string> ids;
      // Reading stops at the first unreadable id. The count byte caps ids at 255, and known can
      // hold no more than ids, so the reply's count byte always fits.
      for (std::size_t i = 0; i < count && in.ok(); ++i) ids.push_back(in.Text(1));
      if (!in.ok()) return kInvalidPacket;
      std::set<std::uint64_t> known;
      ServerStore::Change change(mStore);
      for (const std::string& id : ids) {
        // A platform names its players with a two-character prefix ("G:");
        // the game links the account under the id without it, in the common
        // unique-id form. An id as given is matched exactly.
        Account found;
        // The set drops duplicates, so two ids of the same account count once.
        if (change.FindByUniqueID(type, id, found) ||
            (id.size() > 2 && change.FindHolder(type, id.substr(2), found)))
          known.insert(found.userID);
      }
      // A lookup that failed fails the change: no list of fewer friends.
      if (!change.SetFriends(user, known) || !change.Commit())
        return change.Failed(mServer.GetLog(), session.name + "S ");
      Writer out('S');
      out.Uint(known.size(), 1);
      // Each friend is two zero bytes and then the 8-byte user id, in ascending id order from the
      // set.
      for (const std::uint64_t id : known) out.Uint(0, 2).Uint(id, 8);
      reply = out.bytes.substr(1);
      what = "friends " + std::to_string(ids.size()) + " known " + std::to_string(known.size());
      break;
    }
    case 1: {
      const auto board = static_cast<std::uint32_t>(in.Uint(4));
      Score score;
      score.user = in.Uint(8);
      score.score = in.Uint(8);
      score.group = static_cast<std::int32_t>(in.Uint(4));
      score.data = in.Text(1);
      if (!in.ok()) return kInvalidPacket;
      // A user sets only their own score.
      if (score.user != user) {
        mServer.GetLog().Add(session.name + "S 1 for another user -> 10");
        return 10;
      }
      ServerStore::Change change(mStore);
      // Only a board the user has no score on yet counts toward the limit; the ok() check keeps a
      // failed read from being answered as the limit.
      if (!change.HasScore(board, user) && change.CountBoards(user) >= ServerStore::kMaxBoardsPerAccount &&
          change.ok()) {
        mServer.GetLog().Add(session.name + "S 1 board " + std::to_string(board) + " past the account's " +
                             std::to_string(ServerStore::kMaxBoardsPerAccount) + " boards -> 30");
        return kLimitReached;
      }
      if (!change.PutScore(board, score) || !change.Commit())
        return change.Failed(mServer.GetLog(), session.name + "S ");
      what = "board " + std::to_string(board) + " score " + std::to_string(score.score) + " data " +
             std::to_string(score.data.size());
      break;
    }
    case 2:
    case 3:
    case 4:
    case 5: {
      const auto board = static_cast<std::uint32_t>(in.Uint(4));
      // By default rows start at rank 1, up to kMaxRows. Task 2 reads first and count, task 3 the
      // user, and task 5 a count from the top; every task but 3 also carries a group field.
      std::uint64_t first = 1, count = kMaxRows, who = 0;
      if (task == 2) first = in.Uint(4), count = in.Uint(4);
      if (task == 3) who = in.Uint(8);
      if (task == 5) count = in.Uint(4);
      if (task != 3) in.Uint(4);  // score group: one group per board here
      in.Uint(1);                 // query option
      if (!in.ok()) return kInvalidPacket;
      ServerStore::Read read(mStore);
      std::vector<BoardRow> rows;
      if (task == 3) {
        rows = read.GetUserRow(board, who);
      } else if (task == 4) {
        rows = read.GetCircleRows(board, user, kMaxRows);
      } else {
        // first is raised to 1 and count cut to kMaxRows, so first 0 with count 1000 asks for 255
        // rows from rank 1, while the log shows the values as sent.
        rows = read.GetRows(board, std::max<std::uint64_t>(first, 1),
                            static_cast<std::size_t>(std::min<std::uint64_t>(count, kMaxRows)));
      }
      const std::size_t size = read.CountBoard(board);
      // Rows cut short by a failed read are no board.
      if (!read.ok()) return read.Failed(mServer.GetLog(), session.name + "S ");
      reply = Rows(rows, size);
      what = "board " + std::to_string(board) + " first " + std::to_string(first) + " count " +
             std::to_string(count);
      break;
    }
    default:
      mServer.GetLog().Add(session.name + "S " + std::to_string(task) + " unknown -> 7");
      return kUnknownOperation;
  }
  mServer.GetLog().Add(session.name + "S " + std::to_string(task) + " " + what);
  return kOK;
}

}  // namespace LocalServer
