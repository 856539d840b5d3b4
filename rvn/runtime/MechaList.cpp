/*
 * Implements the animation-finished multimap as one array that is sorted on demand. Add appends
 * and marks the array unsorted. Find and DumpText sort it first; Find then binary-searches for the
 * player's first entry, and its Walk steps forward while the entries keep that player.
 */
#include "rvn/runtime/MechaList.h"

#include <cinttypes>
#include <cstdio>

namespace {

std::int32_t ComparePlayers(const AnimationPlayer* a, const AnimationPlayer* b) {
  // Addresses are compared as integers, so any two players have a defined order.
  const std::uintptr_t x = reinterpret_cast<std::uintptr_t>(a);
  const std::uintptr_t y = reinterpret_cast<std::uintptr_t>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

struct EntryOrder {
  std::int32_t compare(const MechaList::Entry& a, const MechaList::Entry& b) const {
    const std::int32_t players = ComparePlayers(a.key.player, b.key.player);
    if (players != 0) return players;
    if (a.key.order != b.key.order) return a.key.order < b.key.order ? -1 : 1;
    // Insertion numbers are all distinct, so no two entries compare equal and the order after
    // sorting does not depend on the sort.
    return a.insertion < b.insertion ? -1 : (a.insertion > b.insertion ? 1 : 0);
  }
};

struct PlayerOrder {
  std::int32_t compare(const AnimationPlayer* player, const MechaList::Entry& entry) const {
    return ComparePlayers(player, entry.key.player);
  }
};

}  // namespace

AnimFinishedNotificationTarget* MechaList::Walk::Next() {
  if (mList == nullptr || mPosition < 0) return nullptr;
  const Jy::DynamicArray<Entry>& entries = mList->mEntries;
  while (mPosition < entries.count && entries[mPosition].key.player == mPlayer) {
    const Entry& entry = entries[mPosition++];
    if (entry.insertion < mNextInsertion) continue;
    // The initial 0 lets the first entry through, as insertion numbers start at 0.
    mNextInsertion = mPosition < entries.count ? entries[mPosition].insertion : 0;
    return entry.target;
  }
  return nullptr;
}

void MechaList::Add(const MechaListKey& key, AnimFinishedNotificationTarget* target) {
  mEntries.add(Entry{mInsertions++, key, target});
  mUnsorted = true;
}

MechaList::Walk MechaList::Find(AnimationPlayer* player) {
  Sort();
  const std::int32_t first = mEntries.binarySearchFirst(player, PlayerOrder());
  // A player with no entries gets an empty walk, whose Next returns null.
  if (first < 0 || mEntries[first].key.player != player) return Walk();
  return Walk(this, first, player);
}

void MechaList::RemoveAll() {
  mEntries.removeAll();
  mInsertions = 0;
  mUnsorted = false;
}

void MechaList::Sort() {
  // A run of adds costs one sort, at the next lookup.
  if (!mUnsorted) return;
  if (mEntries.count > 1) mEntries.quickSort(0, mEntries.count - 1, EntryOrder());
  mUnsorted = false;
}

Jy::String MechaList::DumpText() {
  Sort();
  Jy::String text;
  for (const Entry& entry : mEntries) {
    char line[96];
    std::snprintf(line, sizeof line, "0x%" PRIxPTR ":%d 0x%" PRIxPTR "\n",
                  reinterpret_cast<std::uintptr_t>(entry.key.player), static_cast<int>(entry.key.order),
                  reinterpret_cast<std::uintptr_t>(entry.target));
    text += Jy::PureString(line);
  }
  return text;
}
