#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/localserver/ServerStore.h"

// The accounts file the local server kept before its database, read once to
// bring its accounts over. One line per change of an account, "user-id
// auth-id password auth-password name" and in the later form also
// "auth-type disabled linked", each field after the id in lower-case
// hexadecimal, the linked ids as "type:id\n" lines; a later line of an auth
// id stands for it. Whatever a crash, a full disk or a hand left in it, only
// lines that are whole and well formed count:
// - a last line without its newline was cut short;
// - once a line of the later form has been written, a line of the earlier
//   form is what is left of a cut one;
// - a user id is decimal digits from 1 to 2^63 - 1, taken by one auth id;
// - a field longer than any the server wrote is damage, and so is a linked
//   field that does not end its last entry.
// An account keeps its first ServerStore::kMaxLinkedIDs linked ids that fit
// the store's bounds; the rest are counted as dropped.

namespace LocalServer {

struct AccountsFileContents {
  // In the order the auth ids first appear.
  std::vector<Account> accounts;
  std::size_t lines = 0;
  // Lines passed over, and why for the first kShownReasons of them.
  std::size_t passedOver = 0;
  std::vector<std::string> reasons;
  static constexpr std::size_t kShownReasons = 20;
  std::size_t droppedLinks = 0;
};

AccountsFileContents ReadAccountsFile(const std::string& text);

class ServerLog;
// Brings the folder's "accounts" file into the store once (a mark in the
// database says it is in) and moves it aside as "accounts.imported"; false
// with the reason when it cannot be brought over, the file then left where
// it was.
bool ImportAccountsFile(ServerStore& store, const std::string& folder, ServerLog& log, std::string& error);

}  // namespace LocalServer
