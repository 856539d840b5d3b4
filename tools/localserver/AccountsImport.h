#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
//   field that does not end its last entry, and a line longer than any the
//   server wrote (kMaxAccountsLineBytes).
// An account keeps its first ServerStore::kMaxLinkedIDs linked ids that fit
// the store's bounds; the rest are counted as dropped.
//
// The file is read a line at a time and what the lines say so far is kept
// in the database, inside the import's transaction: a file of any size
// takes the same little memory.

namespace LocalServer {

// Far past any line the server wrote for the game: its fields but the
// linked ids hold at most 255 bytes each, and the game links one id per
// platform. A longer line is skipped to its newline, never held whole.
constexpr std::size_t kMaxAccountsLineBytes = std::size_t{1} << 20;
// Lines passed over whose reason the log shows; the rest are counted.
constexpr std::size_t kShownAccountsReasons = 20;

// What one line says, read alone.
struct AccountsLine {
  // An account, else why the line is passed over.
  bool isAccount = false;
  std::string why;
  Account account;
  // Eight fields with a good id and hexadecimal, whatever the rest: what the
  // later writer left, so that an earlier form after it is a cut line.
  bool laterForm = false;
  // Linked ids past the store's bounds, left out of the account.
  std::size_t droppedLinks = 0;
};

// The line without its newline; `afterLaterForm` once a line before it was
// of the later form.
AccountsLine ReadAccountsLine(std::string_view line, bool afterLaterForm);

class ServerLog;
// Brings the folder's "accounts" file into the store once, whole or not at
// all, with a mark in the database that it is in, committed to disk before
// the file is moved aside as "accounts.imported" (owner-only). False with
// the reason when it cannot be brought over, the file then left where it
// was. An "accounts" file found once the mark is set is not brought over:
// it is kept under a name of its own ("accounts.not-imported", ".2", ...)
// and the log says why.
bool ImportAccountsFile(ServerStore& store, const std::string& folder, ServerLog& log, std::string& error);

}  // namespace LocalServer
