#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "host/account/AccountFriends.h"
#include "host/account/AccountProfile.h"

// A profile file as it may be found on disk: the parser either refuses it or
// gives a profile that survives a round trip through its text form.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JyFuzz::guard([&] {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same bytes as the friends setting: refused whole, or within its limits.
    std::vector<Host::AccountFriend> friends;
    std::string friendsReason;
    if (!Host::parseAccountFriends(text, friends, friendsReason)) {
      if (!friends.empty()) __builtin_trap();
    } else if (friends.size() > Host::kMaxAccountFriends) {
      __builtin_trap();
    }
    Host::AccountProfile profile;
    std::string reason;
    if (!Host::parseAccountProfile(text, profile, reason)) {
      if (!profile.playerId.empty() || !profile.achievements.empty() || !profile.friends.empty())
        __builtin_trap();
      return;
    }
    const std::string again = Host::formatAccountProfile(profile);
    Host::AccountProfile second;
    if (!Host::parseAccountProfile(again, second, reason)) __builtin_trap();
    if (second.playerId != profile.playerId || second.achievements.size() != profile.achievements.size() ||
        second.friends != profile.friends || second.scores.size() != profile.scores.size()) {
      __builtin_trap();
    }
    (void)Host::accountProfileFileName(profile.playerId);
  });
  return 0;
}
