#pragma once

// The local server's handlers that keep players' data (the user channel
// with its store, the profile and scoreboard services) over a state folder,
// driven by requests as a client sends them, without a network: what the
// storage tests need to change, restart and look again.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/tools/localserver/UserRequests.h"
#include "tools/localserver/ProfileService.h"
#include "tools/localserver/ScoreboardService.h"
#include "tools/localserver/Server.h"
#include "tools/localserver/UserChannel.h"
#include "tools/localserver/Wire.h"

namespace LocalServerTest {

// The database as the tests open it: a change meeting another process's
// lock fails at once instead of waiting for it.
inline LocalServer::DatabaseOptions TestDatabase(int cachePages = 0) {
  LocalServer::DatabaseOptions options;
  options.busyMilliseconds = 0;
  options.cachePages = cachePages;
  return options;
}

class StoreHarness {
 public:
  explicit StoreHarness(const std::string& stateFolder,
                        const LocalServer::DatabaseOptions& database = TestDatabase()) {
    LocalServer::ServerOptions options;
    options.tls = false;
    options.stateFolder = stateFolder;
    options.database = database;
    server = std::make_unique<LocalServer::Server>(options);
    users = std::make_unique<LocalServer::UserChannel>(*server);
    profile = std::make_unique<LocalServer::ProfileService>(*server, *users);
    boards = std::make_unique<LocalServer::ScoreboardService>(*server, *users);
  }

  struct Registered {
    int result = -1;
    std::uint64_t user = 0;
    std::string password;
  };
  // A registration on the session, a guest's unless another type is named.
  Registered Register(LocalServer::Session& session, const std::string& authID,
                      const std::string& authPassword = "device-secret", int authType = 9) {
    std::vector<std::string> replies;
    users->OnMessage(session, RegisterRequest(authID, authPassword, authType).substr(1), replies);
    Registered out;
    if (replies.size() != 1) return out;
    LocalServer::Reader in(replies[0]);
    in.Uint(1);
    out.result = static_cast<int>(in.Uint(1));
    if (out.result == 0 || out.result == 64) {
      out.user = in.Uint(8);
      out.password = in.Text(1);
    }
    return out;
  }
  int SignIn(LocalServer::Session& session, const Registered& account, const std::string& authID) {
    std::vector<std::string> replies;
    users->OnMessage(session, SigninRequest(account.user, account.password, authID).substr(1), replies);
    return replies.size() == 1 && replies[0].size() > 1 ? static_cast<unsigned char>(replies[0][1]) : -1;
  }
  // Registers and signs in on a session of its own; the session's user id
  // stays 0 when either fails.
  LocalServer::Session Player(int id, const std::string& authID, Registered* registered = nullptr) {
    LocalServer::Session session;
    session.id = id;
    session.name = "[" + std::to_string(id) + "] ";
    const Registered account = Register(session, authID);
    if (registered != nullptr) *registered = account;
    if (account.result == 0 || account.result == 64) SignIn(session, account, authID);
    return session;
  }

  // A profile ('P') or scoreboard ('S') request body, as the services read it.
  int Profile(LocalServer::Session& session, const LocalServer::Writer& request,
              std::string* reply = nullptr) {
    std::string answer;
    const int result = profile->Answer(session, request.bytes.substr(1), answer);
    if (reply != nullptr) *reply = answer;
    return result;
  }
  int Board(LocalServer::Session& session, const LocalServer::Writer& request, std::string* reply = nullptr) {
    std::string answer;
    const int result = boards->Answer(session, request.bytes.substr(1), answer);
    if (reply != nullptr) *reply = answer;
    return result;
  }

  static LocalServer::Writer SetName(const std::string& name) {
    return LocalServer::Writer('P').Uint(9, 1).Uint(5, 1).Text1L(name);
  }
  static LocalServer::Writer Link(int type, const std::string& id) {
    return LocalServer::Writer('P')
        .Uint(9, 1)
        .Uint(6, 1)
        .Uint(static_cast<std::uint64_t>(type), 1)
        .Text2L(id)
        .Uint(0, 1);
  }
  static LocalServer::Writer UserInfo(int type, const std::string& id) {
    return LocalServer::Writer('P')
        .Uint(9, 1)
        .Uint(9, 1)
        .Uint(static_cast<std::uint64_t>(type), 1)
        .Text2L(id);
  }
  static LocalServer::Writer IDList() { return LocalServer::Writer('P').Uint(9, 1).Uint(12, 1); }
  // A profile request's head for `count` items, and one item: operation 0
  // reads, 1 sets, 2 adds; the value a text (type 2) or an integer (type
  // 0), without limits.
  static LocalServer::Writer ValueRequest(std::size_t count) {
    return LocalServer::Writer('P').Uint(9, 1).Uint(0, 1).Text1L("me").Uint(count, 1);
  }
  static LocalServer::Writer& Item(LocalServer::Writer& out, int operation, const std::string& name, int type,
                                   const std::string& value) {
    return out.Uint(0, 1)
        .Uint(static_cast<std::uint64_t>(operation), 1)
        .Terminated(name)
        .Uint(static_cast<std::uint64_t>(type), 1)
        .Terminated(value)
        .Terminated("")
        .Terminated("")
        .Uint(0, 1);
  }
  // A profile request of that one item.
  static LocalServer::Writer ValueItem(int operation, const std::string& name, int type,
                                       const std::string& value) {
    LocalServer::Writer out = ValueRequest(1);
    return Item(out, operation, name, type, value);
  }
  static LocalServer::Writer SetValue(const std::string& name, const std::string& value) {
    return ValueItem(1, name, 2, value);
  }
  // A profile request setting each named text value.
  using Items = std::vector<std::pair<std::string, std::string>>;
  static LocalServer::Writer SetValues(const Items& items) {
    LocalServer::Writer out = ValueRequest(items.size());
    for (const auto& [name, value] : items) Item(out, 1, name, 2, value);
    return out;
  }
  static LocalServer::Writer AddValue(const std::string& name, const std::string& amount) {
    return ValueItem(2, name, 0, amount);
  }
  static LocalServer::Writer GetValue(const std::string& name) { return ValueItem(0, name, 2, ""); }
  // The new value of a one-item profile reply.
  static std::string ValueOf(const std::string& reply) {
    LocalServer::Reader in(reply);
    in.Uint(1);
    in.Terminated();
    return in.Terminated();
  }
  // The result code of a one-item profile reply's item.
  static int ItemResultOf(const std::string& reply) {
    LocalServer::Reader in(reply);
    in.Uint(1);
    in.Terminated();
    in.Terminated();
    const int result = static_cast<int>(in.Uint(1));
    return in.ok() ? result : -1;
  }
  // A scoreboard request of the task, its fields to follow.
  static LocalServer::Writer BoardTask(int task) {
    return LocalServer::Writer('S').Uint(6, 1).Uint(static_cast<std::uint64_t>(task), 1);
  }
  static LocalServer::Writer PostScore(std::uint32_t board, std::uint64_t user, std::uint64_t score) {
    return BoardTask(1).Uint(board, 4).Uint(user, 8).Uint(score, 8).Uint(0, 4).Text1L("");
  }
  static LocalServer::Writer UpdateFriends(int type, const std::vector<std::string>& ids) {
    LocalServer::Writer out = BoardTask(0);
    out.Uint(static_cast<std::uint64_t>(type), 1).Uint(ids.size(), 1);
    for (const std::string& id : ids) out.Text1L(id);
    return out;
  }
  // Task 2: up to `count` rows from the place `first`; 3: the user's; 4:
  // the signed-in user's and their friends'.
  static LocalServer::Writer RankedRows(std::uint32_t board, std::uint32_t first, std::uint32_t count) {
    return BoardTask(2).Uint(board, 4).Uint(first, 4).Uint(count, 4).Uint(0, 4).Uint(0, 1);
  }
  static LocalServer::Writer UserRow(std::uint32_t board, std::uint64_t user) {
    return BoardTask(3).Uint(board, 4).Uint(user, 8).Uint(0, 1);
  }
  static LocalServer::Writer FriendsRows(std::uint32_t board) {
    return BoardTask(4).Uint(board, 4).Uint(0, 4).Uint(0, 1);
  }
  // A query's reply: its rows and the board's size; ok false when it does
  // not read whole.
  struct Row {
    std::uint32_t place = 0;
    std::uint64_t user = 0;
    std::string name;
    std::uint64_t score = 0;
    bool operator==(const Row&) const = default;
  };
  struct Rows {
    std::vector<Row> rows;
    std::uint32_t size = 0;
    bool ok = false;
  };
  static Rows RowsOf(const std::string& reply) {
    LocalServer::Reader in(reply);
    Rows out;
    for (std::size_t n = static_cast<std::size_t>(in.Uint(1)); n > 0 && in.ok(); --n) {
      Row row;
      row.place = static_cast<std::uint32_t>(in.Uint(4));
      row.user = in.Uint(8);
      row.name = in.Text(1);
      row.score = in.Uint(8);
      in.Uint(4);
      in.Uint(8);
      in.Text(1);
      in.Uint(2);
      out.rows.push_back(row);
    }
    out.size = static_cast<std::uint32_t>(in.Uint(4));
    out.ok = in.ok() && in.Remaining() == 0;
    return out;
  }
  // The user ids of a query's rows, in order.
  static std::vector<std::uint64_t> RowUsers(const std::string& reply) {
    std::vector<std::uint64_t> out;
    for (const Row& row : RowsOf(reply).rows) out.push_back(row.user);
    return out;
  }

  std::unique_ptr<LocalServer::Server> server;
  std::unique_ptr<LocalServer::UserChannel> users;
  std::unique_ptr<LocalServer::ProfileService> profile;
  std::unique_ptr<LocalServer::ScoreboardService> boards;
};

}  // namespace LocalServerTest
