#include "tools/localserver/ScoreboardService.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "tools/localserver/ServerLog.h"
#include "tools/localserver/Wire.h"

namespace LocalServer {

namespace {

// A reply's count byte tells at most this many rows.
constexpr std::size_t kMaxRows = 255;

}  // namespace

std::vector<ScoreboardService::Score> ScoreboardService::GetBoard(std::uint32_t board) {
  std::vector<Score> rows;
  {
    std::lock_guard<std::mutex> lock(mLock);
    const auto found = mBoards.find(board);
    if (found != mBoards.end())
      for (const auto& [user, score] : found->second) rows.push_back(score);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Score& a, const Score& b) { return a.score > b.score; });
  return rows;
}

void ScoreboardService::SetScore(std::uint32_t board, const Score& score) {
  std::lock_guard<std::mutex> lock(mLock);
  auto& rows = mBoards[board];
  const auto found = rows.find(score.user);
  if (found == rows.end() || found->second.score < score.score) rows[score.user] = score;
}

void ScoreboardService::SetFriends(std::uint64_t user, const std::set<std::uint64_t>& friends) {
  std::lock_guard<std::mutex> lock(mLock);
  mFriends[user] = friends;
}

void ScoreboardService::Seed(std::uint32_t board, std::uint32_t count) {
  std::lock_guard<std::mutex> lock(mLock);
  auto& rows = mBoards[board];
  for (std::uint32_t n = 1; n <= count && n <= kMaxSeeded; ++n) {
    Score score;
    score.user = kSeededUsers + n;
    score.score = 10ull * (count + 1 - n);
    score.group = std::numeric_limits<std::int32_t>::min();
    rows[score.user] = score;
    char name[32];
    std::snprintf(name, sizeof name, "Seeded %03u", static_cast<unsigned>(n));
    mSeededNames[score.user] = name;
  }
}

std::string ScoreboardService::NameOf(std::uint64_t user) {
  {
    std::lock_guard<std::mutex> lock(mLock);
    const auto seeded = mSeededNames.find(user);
    if (seeded != mSeededNames.end()) return seeded->second;
  }
  std::string name;
  mUsers.ChangeAccount(user, [&name](UserChannel::Account& account) {
    name = account.name;
    return false;
  });
  return name;
}

std::string ScoreboardService::Rows(const std::vector<Score>& board, std::size_t first, std::size_t count,
                                    const std::set<std::uint64_t>* only) {
  Writer out('S');
  std::string rows;
  std::size_t n = 0;
  for (std::size_t i = first; i < board.size() && n < count && n < kMaxRows; ++i) {
    const Score& score = board[i];
    if (only != nullptr && only->count(score.user) == 0) continue;
    Writer row('S');
    row.Uint(i + 1, 4).Uint(score.user, 8).Text1L(NameOf(score.user));
    row.Uint(score.score, 8).Uint(static_cast<std::uint32_t>(score.group), 4).Uint(0, 8);
    row.Text1L(score.data).Uint(0, 2);
    rows += row.bytes.substr(1);
    ++n;
  }
  out.Uint(n, 1);
  out.bytes += rows;
  out.Uint(board.size(), 4);
  return out.bytes.substr(1);
}

int ScoreboardService::Answer(Session& session, const std::string& request, std::string& reply) {
  Reader in(request);
  const int marker = static_cast<int>(in.Uint(1));
  const int task = static_cast<int>(in.Uint(1));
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
      for (std::size_t i = 0; i < count && in.ok(); ++i) ids.push_back(in.Text(1));
      if (!in.ok()) return kInvalidPacket;
      std::set<std::uint64_t> known;
      const auto take = [&known](UserChannel::Account& account) {
        known.insert(account.userID);
        return false;
      };
      for (const std::string& id : ids) {
        // A platform names its players with a two-character prefix ("G:");
        // the game links the account under the id without it, in the common
        // unique-id form.
        if (mUsers.ChangeAccount(type, id, take) || id.size() <= 2) continue;
        const std::string bare = id.substr(2);
        if (!mUsers.ChangeAccount(type, bare, take))
          mUsers.ChangeAccount(type, "{\"Common\":\"" + bare + "\"}", take);
      }
      {
        std::lock_guard<std::mutex> lock(mLock);
        mFriends[user] = known;
      }
      Writer out('S');
      out.Uint(known.size(), 1);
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
      SetScore(board, score);
      what = "board " + std::to_string(board) + " score " + std::to_string(score.score) + " data " +
             std::to_string(score.data.size());
      break;
    }
    case 2:
    case 3:
    case 4:
    case 5: {
      const auto board = static_cast<std::uint32_t>(in.Uint(4));
      std::uint64_t first = 1, count = kMaxRows, who = 0;
      if (task == 2) first = in.Uint(4), count = in.Uint(4);
      if (task == 3) who = in.Uint(8);
      if (task == 5) count = in.Uint(4);
      if (task != 3) in.Uint(4);  // score group: one group per board here
      in.Uint(1);                 // query option
      if (!in.ok()) return kInvalidPacket;
      const std::vector<Score> rows = GetBoard(board);
      if (task == 3) {
        const std::set<std::uint64_t> one{who};
        reply = Rows(rows, 0, 1, &one);
      } else if (task == 4) {
        std::set<std::uint64_t> circle;
        {
          std::lock_guard<std::mutex> lock(mLock);
          circle = mFriends[user];
        }
        circle.insert(user);
        reply = Rows(rows, 0, kMaxRows, &circle);
      } else {
        reply = Rows(rows, first > 0 ? static_cast<std::size_t>(first - 1) : 0,
                     static_cast<std::size_t>(count), nullptr);
      }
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
