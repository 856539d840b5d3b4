/*
 * Keeps the one installed player record; Install swaps it and returns the previous.
 */
#include "online/OnlinePlayer.h"

#include <utility>

namespace {
cOnlinePlayer* gInstalled = nullptr;
}  // namespace

cOnlinePlayer* cOnlinePlayer::Get() { return gInstalled; }

cOnlinePlayer* cOnlinePlayer::Install(cOnlinePlayer* player) { return std::exchange(gInstalled, player); }
