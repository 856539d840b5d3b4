#pragma once

#include <cstdint>
#include <functional>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"

class AnimationPlayer;

// What wants to know when an animation player finishes a clip: mechanics and
// their controllers.
class AnimFinishedNotificationTarget {
 public:
  virtual ~AnimFinishedNotificationTarget() = default;
  virtual bool NeedAnimNotification() = 0;
  virtual void AnimFinished(bool finished) = 0;
};

// The player and the order among its targets (mechanics 10, buttons 20,
// mechanics controllers 50).
struct MechaListKey {
  AnimationPlayer* player = nullptr;
  std::int32_t order = 0;
};

// The running table's animation-finished multimap. Insertion appends; the
// first lookup after insertions sorts by player, key order, then insertion.
// A walk compares the player only, so one player's targets come in ascending
// key order and then in the order they were added. Walks allocate nothing.
//
//     list.Add({player, 10}, mechanics);
//     MechaList::Walk walk = list.Find(player);
//     while (AnimFinishedNotificationTarget* target = walk.Next()) ...
class MechaList {
 public:
  struct Entry {
    std::int32_t insertion;
    MechaListKey key;
    AnimFinishedNotificationTarget* target;
  };

  // One player's targets. Valid until the list changes.
  class Walk {
   public:
    Walk() = default;
    Walk(const MechaList* list, std::int32_t position, AnimationPlayer* player)
        : mList(list), mPosition(position), mPlayer(player) {}
    // The next target, or null after the last.
    AnimFinishedNotificationTarget* Next();

   private:
    const MechaList* mList = nullptr;
    std::int32_t mPosition = -1;
    AnimationPlayer* mPlayer = nullptr;
    // Entries added before the one after the last returned are passed over.
    std::int32_t mNextInsertion = 0;
  };

  void Reserve(std::int32_t n) { mEntries.reserve(n); }
  void Add(const MechaListKey& key, AnimFinishedNotificationTarget* target);
  Walk Find(AnimationPlayer* player);
  void RemoveAll();
  std::int32_t Count() const { return mEntries.count; }
  // "0x<player>:<order> 0x<target>" per entry, one a line, in sorted order.
  Jy::String DumpText();

 private:
  void Sort();

  Jy::DynamicArray<Entry> mEntries;
  std::int32_t mInsertions = 0;
  bool mUnsorted = false;
};
