/*
 * Answers profile-channel requests: a request whose leading byte is marker 9, then an operation
 * byte, then arguments read with Reader. Answer checks sign-in for operations 0, 6, 9 and 12, then
 * runs the operation against ServerStore. Reads go through a Read and writes through a Change that
 * must Commit. Each request returns a result code, fills `reply` with a payload on success and is
 * logged with its outcome. Profile value requests go through ProfileRequest and RunItems, first as
 * a read-only pass and, only when a value would change, again inside a Change.
 */
#include "tools/localserver/ProfileService.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "tools/localserver/ServerLog.h"
#include "tools/localserver/Wire.h"

namespace LocalServer {

namespace {

// A reply payload: the writer's bytes without its channel letter.
std::string Payload(const Writer& writer) { return writer.bytes.substr(1); }

// Empty text counts as 0. Otherwise the whole text must be a base-10 number within long long:
// "12x" and "99999999999999999999" fail.
bool ParseInteger(const std::string& text, long long& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && end != text.c_str() && *end == '\0';
}

std::string NewToken() {
  unsigned char bytes[24];
  // An empty token is returned when no random bytes are available.
  if (RAND_bytes(bytes, sizeof bytes) != 1) return std::string();
  return HexText(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// Fields in the order ProfileRequest reads them from each item.
struct Item {
  int flag = 0;
  int operation = 0;
  std::string name;
  int type = 0;
  std::string value, low, high;
  int overflow = 0;
};

// The items against the values as the view has them, answered into `out`;
// with a change, the values they change are written. `changes` tells that
// one would change; kOK, or the request's result.
int RunItems(ServerStore::View& view, ServerStore::Change* change, std::uint64_t user,
             const std::vector<Item>& items, Writer& out, bool& changes) {
  // Starts from the user's stored count; each value that would be created is added to it and
  // checked against kMaxValues.
  std::size_t values = view.CountValues(user);
  out.Uint(items.size(), 1);
  for (const Item& item : items) {
    const bool integer = item.type == 0;
    std::string current;
    const bool stored = view.FindValue(user, item.name, current);
    // A missing integer value reads as "0" and a missing text value as empty.
    if (!stored && integer) current.assign(1, '0');
    std::string next = current;
    int result = kOK;
    long long have = 0, value = 0, low = 0, high = 0;
    // Operation 0 only reads, 1 sets, and 2 adds to an integer.
    switch (item.operation) {
      case 0:
        break;
      case 1:
        next = item.value;
        break;
      case 2:
        if (!integer || !ParseInteger(current, have) || !ParseInteger(item.value, value)) {
          result = kInvalidPacket;
          break;
        }
        if (__builtin_add_overflow(have, value, &have)) {
          result = kOverflow;
          break;
        }
        // Clamping needs the flag and both bounds; empty bounds parse as 0, so the sum clamps to
        // 0. Current "5", value "3", low "0", high "6" gives 6; a high below low clamps to low.
        if (item.overflow != 0 && ParseInteger(item.low, low) && ParseInteger(item.high, high))
          have = std::clamp(have, low, std::max(low, high));
        next = std::to_string(have);
        break;
      default:
        result = kUnknownOperation;
        break;
    }
    // Only a different value counts as a change; an item's failure does not stop the others.
    if (result == kOK && next != current) {
      if (!stored && ++values > ServerStore::kMaxValues) return kLimitReached;
      changes = true;
      // Reading only: the change runs it again.
      if (change == nullptr) return kOK;
      if (!change->PutValue(user, item.name, next)) return kSQLError;
    }
    // Each item answers its old value, the new value (the old one on failure) and its result byte.
    out.Terminated(current)
        .Terminated(result == kOK ? next : current)
        .Uint(static_cast<std::uint64_t>(result), 1);
  }
  return kOK;
}

}  // namespace

int ProfileService::Answer(Session& session, const std::string& request, std::string& reply) {
  mServer.GetLog().Add(session.name + "P request " + HexText(request));
  Reader in(request);
  const int marker = static_cast<int>(in.Uint(1));
  const int operation = static_cast<int>(in.Uint(1));
  // The marker is read before the operation; either a short packet or a marker other than 9 is
  // malformed.
  if (!in.ok() || marker != 9) {
    mServer.GetLog().Add(session.name + "P malformed");
    return kInvalidPacket;
  }
  const std::uint64_t user = mUsers.GetSignedInUser(session.id);
  // Operation 5 may run signed out; the name is then kept pending for the session.
  const bool needsSignin = operation == 0 || operation == 6 || operation == 9 || operation == 12;
  if (needsSignin && user == 0) {
    mServer.GetLog().Add(session.name + "P " + std::to_string(operation) + " not signed in -> 3");
    return kNotSignedIn;
  }
  ServerStore& store = mUsers.GetStore();
  int result = kOK;
  std::string what;
  switch (operation) {
    case 0:
      result = ProfileRequest(session, user, in, reply);
      what = "profile request";
      break;
    case 5: {
      const std::string name = in.Text(1);
      // Trailing bytes after the arguments make the packet invalid.
      if (!in.ok() || in.Remaining() != 0) return kInvalidPacket;
      what = "set user name \"" + name + "\"";
      if (user == 0) {
        mUsers.SetPendingName(session.id, name);
        break;
      }
      ServerStore::Change change(store);
      UserChannel::Account account;
      // A missing account with no store failure leaves the result kOK and changes nothing.
      if (!change.FindByUserID(user, account)) {
        if (!change.ok()) result = change.Failed(mServer.GetLog(), session.name + "P ");
        break;
      }
      account.name = name;
      if (!change.UpdateAccount(account) || !change.Commit())
        result = change.Failed(mServer.GetLog(), session.name + "P ");
      break;
    }
    case 6: {
      const int type = static_cast<int>(in.Uint(1));
      const std::string id = in.Text(2);
      const int link = static_cast<int>(in.Uint(1));
      if (!in.ok() || in.Remaining() != 0) return kInvalidPacket;
      what = "set unique id type=" + std::to_string(type) + " link=" + std::to_string(link);
      if (id.size() > ServerStore::kMaxLinkedIDBytes) {
        result = kLimitReached;
        break;
      }
      ServerStore::Change change(store);
      UserChannel::Account account, holder;
      if (!change.FindByUserID(user, account)) {
        if (!change.ok()) result = change.Failed(mServer.GetLog(), session.name + "P ");
        break;
      }
      // Ids are compared in their common form, so relinking an id already linked answers kOK
      // without a write.
      const std::string common = ServerStore::CommonUniqueID(id);
      const bool known = std::any_of(account.linked.begin(), account.linked.end(), [&](const auto& linked) {
        return linked.first == type && ServerStore::CommonUniqueID(linked.second) == common;
      });
      if (known) break;
      // An id names one account: the one whose own id it is, else its first
      // linker. The game looks an id up before it links it and moves on
      // whatever the link answers.
      const bool held = change.FindHolder(type, id, holder) && holder.userID != user;
      if (!change.ok()) {
        result = change.Failed(mServer.GetLog(), session.name + "P ");
        break;
      }
      if (held) {
        what += " held by user " + std::to_string(holder.userID);
        result = kAlreadyExists;
        break;
      }
      // The limit is checked only after the holder check, so a held id answers kAlreadyExists even
      // on a full account.
      if (account.linked.size() >= ServerStore::kMaxLinkedIDs) {
        result = kLimitReached;
        break;
      }
      account.linked.emplace_back(type, id);
      if (!change.UpdateAccount(account) || !change.Commit())
        result = change.Failed(mServer.GetLog(), session.name + "P ");
      break;
    }
    case 9: {
      const int type = static_cast<int>(in.Uint(1));
      const std::string text = in.Text(2);
      if (!in.ok() || in.Remaining() != 0) return kInvalidPacket;
      what = "user info type=" + std::to_string(type);
      UserChannel::Account found;
      // The game links an id in the common form and asks for it in the same
      // form; other callers name it bare. Either finds the account that
      // holds it.
      ServerStore::Read read(store);
      const bool known = read.FindHolder(type, text, found);
      // Not found only when the store could tell: the game links an id it
      // is told is free.
      if (!read.ok()) {
        result = read.Failed(mServer.GetLog(), session.name + "P ");
        break;
      }
      // Accounts disabled by operation 22 are reported as not found.
      if (!known || found.disabled) {
        result = kNotFound;
        break;
      }
      reply = Payload(Writer('P').Uint(found.userID, 8).Text1L(found.name));
      break;
    }
    case 12: {
      if (in.Remaining() != 0) return kInvalidPacket;
      what = "unique-id list";
      UserChannel::Account account;
      ServerStore::Read read(store);
      if (!read.FindByUserID(user, account)) {
        if (!read.ok()) result = read.Failed(mServer.GetLog(), session.name + "P ");
        break;
      }
      // The sign-in id comes first, then the links; the list and its count are cut at 255.
      std::vector<std::pair<int, std::string>> ids{{account.authType, account.authID}};
      ids.insert(ids.end(), account.linked.begin(), account.linked.end());
      Writer out('P');
      out.Uint(std::min<std::size_t>(ids.size(), 255), 1);
      for (std::size_t i = 0; i < ids.size() && i < 255; ++i)
        out.Uint(static_cast<std::uint64_t>(ids[i].first), 1).Text1L(ids[i].second);
      reply = Payload(out);
      break;
    }
    case 21:
    case 22: {
      const int type = static_cast<int>(in.Uint(1));
      const std::string id = in.Text(1);
      if (!in.ok() || in.Remaining() != 0) return kInvalidPacket;
      what = (operation == 21 ? "web token type=" : "delete private data type=") + std::to_string(type);
      ServerStore::Change change(store);
      UserChannel::Account account;
      if (!change.FindByUniqueID(type, id, account)) {
        // A missing account gives kNotFound, a store failure its logged result.
        result = change.ok() ? kNotFound : change.Failed(mServer.GetLog(), session.name + "P ");
        break;
      }
      if (operation == 21) {
        account.webToken = NewToken();
      } else {
        // Operation 22 disables the account, renames it Guest plus its user id, and drops its
        // links, token and values.
        account.disabled = true;
        account.name = "Guest" + std::to_string(account.userID);
        account.linked.clear();
        account.webToken.clear();
      }
      const bool stored =
          change.UpdateAccount(account) && (operation == 21 || change.ClearValues(account.userID));
      if (!stored || !change.Commit()) {
        result = change.Failed(mServer.GetLog(), session.name + "P ");
        break;
      }
      if (operation == 21) reply = Payload(Writer('P').Text2L(account.webToken));
      break;
    }
    default:
      what = "operation " + std::to_string(operation) + " unknown";
      result = kUnknownOperation;
      break;
  }
  mServer.GetLog().Add(session.name + "P " + std::to_string(operation) + " " + what + " -> " +
                       std::to_string(result));
  return result;
}

int ProfileService::ProfileRequest(Session& session, std::uint64_t user, Reader& in, std::string& reply) {
  const std::string target = in.Text(1);
  const int count = static_cast<int>(in.Uint(1));
  std::vector<Item> items;
  // The loop stops at the first read failure, and the check after it rejects the request.
  for (int i = 0; i < count && in.ok(); ++i) {
    Item item;
    item.flag = static_cast<int>(in.Uint(1));
    item.operation = static_cast<int>(in.Uint(1));
    item.name = in.Terminated();
    item.type = static_cast<int>(in.Uint(1));
    item.value = in.Terminated();
    item.low = in.Terminated();
    item.high = in.Terminated();
    item.overflow = static_cast<int>(in.Uint(1));
    items.push_back(item);
  }
  if (!in.ok() || in.Remaining() != 0) return kInvalidPacket;
  (void)target;
  // A name or value past the bounds refuses the whole request.
  for (const Item& item : items) {
    // One oversized name or value refuses the request before any store access.
    if (item.name.size() > ServerStore::kMaxValueNameBytes || item.value.size() > ServerStore::kMaxValueBytes)
      return kLimitReached;
  }
  // A request that only reads takes no write lock: the first pass reads,
  // and only one that changes a value runs again as a change.
  ServerStore& store = mUsers.GetStore();
  const std::string who = session.name + "P ";
  {
    ServerStore::Read read(store);
    Writer out('P');
    bool changes = false;
    const int result = RunItems(read, nullptr, user, items, out, changes);
    if (!read.ok()) return read.Failed(mServer.GetLog(), who);
    // A refusal or a request with no changes ends here; the reply is set only on kOK.
    if (result != kOK || !changes) {
      if (result == kOK) reply = Payload(out);
      return result;
    }
  }
  // The values may have changed since the read pass, so the change pass computes the answers
  // again.
  ServerStore::Change change(store);
  Writer out('P');
  bool changes = false;
  const int result = RunItems(change, &change, user, items, out, changes);
  if (!change.ok()) return change.Failed(mServer.GetLog(), who);
  // A request refused part way keeps none of its items.
  if (result != kOK) return result;
  // Commit runs only when this pass still changes something.
  if (changes && !change.Commit()) return change.Failed(mServer.GetLog(), who);
  reply = Payload(out);
  return kOK;
}

}  // namespace LocalServer
