#pragma once

#include <string>

#include "tools/localserver/TransactionChannel.h"
#include "tools/localserver/UserChannel.h"

// The local game server's profile service 'P' on the transaction channel:
// every request is the byte 9, an operation and its fields.
//
//   0  profile request (signed in): named values of the account, read (0),
//      set (1) or added to (2, integers, kept inside the limits when the
//      overflow handling is not 0); each item answers old value, new value
//      and a result (7 for an operation it does not know)
//   5  set user name: the signed-in account's, or, before the sign-in, the
//      name the session's next account takes
//   6  set unique id (signed in): links a platform account to this one; an
//      id another account holds (its own, or linked by it first) answers
//      36 (AlreadyExists) and stays with it
//   9  user info by unique id (signed in): user id and name of the account
//      that holds it (its own id, else its first linker), linked as
//      {"Common":"<id>"} or as the id itself, asked for in either form; 20
//      when none. Linking an id again in the other form adds no second
//      link.
//   12 unique-id list (signed in): the account's own id and the linked ones
//   21 web token: a new token for the account of that type and id
//   22 delete private data: the account of that type and id forgets its
//      name, links, token and values, and its sign-ins answer 70 until one
//      forces it back
//
// Operations 5, 21 and 22 run without a sign-in and name the account by its
// type and id alone, as the client expects of the protocol. Requests that
// need a sign-in get 3 without one; a malformed request gets 4, an unknown
// operation 7. A request past the account's bounds (ServerStore: linked
// ids, named values) gets 30 and one the store cannot read or commit 6;
// either changes nothing. An addition that would overflow answers its item 11.
// Every request is logged in hexadecimal ("P request ...").

namespace LocalServer {

class ProfileService final : public TransactionService {
 public:
  ProfileService(Server& server, UserChannel& users) : mServer(server), mUsers(users) {}

  char GetLetter() const override { return 'P'; }
  int Answer(Session& session, const std::string& request, std::string& reply) override;

 private:
  int ProfileRequest(Session& session, std::uint64_t user, class Reader& in, std::string& reply);

  Server& mServer;
  UserChannel& mUsers;
};

}  // namespace LocalServer
