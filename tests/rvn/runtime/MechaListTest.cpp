/*
 * Checks MechaList, which files notification targets under an animation player and a numeric key.
 * Find returns a walk over one player's targets, sorted by key and then by insertion order. An Add
 * made after a lookup is sorted in at the next Find.
 */
#include "rvn/runtime/MechaList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class Target : public AnimFinishedNotificationTarget {
 public:
  explicit Target(std::string n) : name(std::move(n)) {}
  std::string name;
  bool NeedAnimNotification() override { return true; }
  void AnimFinished(bool) override {}
};

// Concatenates the names of every target the walk yields for the player; every target added in
// these tests is a Target.
std::string Walk(MechaList& list, AnimationPlayer* player) {
  std::string names;
  MechaList::Walk walk = list.Find(player);
  while (AnimFinishedNotificationTarget* target = walk.Next()) names += static_cast<Target*>(target)->name;
  return names;
}

TEST(MechaListTest, OnePlayersTargetsComeByKeyOrderThenInInsertionOrder) {
  // Two players at known addresses: the order between players is by address.
  AnimationPlayer* players[2] = {reinterpret_cast<AnimationPlayer*>(0x1000),
                                 reinterpret_cast<AnimationPlayer*>(0x2000)};
  Target a("a"), b("b"), c("c"), d("d"), e("e");
  MechaList list;
  list.Add({players[1], 50}, &a);
  list.Add({players[0], 50}, &b);
  list.Add({players[1], 10}, &c);
  list.Add({players[1], 50}, &d);
  list.Add({players[1], 10}, &e);
  EXPECT_EQ(Walk(list, players[1]), "cead");
  EXPECT_EQ(Walk(list, players[0]), "b");
  // An address between the two players matches no entry, and neither does null.
  EXPECT_EQ(Walk(list, reinterpret_cast<AnimationPlayer*>(0x1800)), "");
  EXPECT_EQ(Walk(list, nullptr), "");
  // An insertion after a lookup sorts again at the next one.
  Target f("f");
  list.Add({players[0], 10}, &f);
  EXPECT_EQ(Walk(list, players[0]), "fb");
  list.RemoveAll();
  EXPECT_EQ(Walk(list, players[1]), "");
  EXPECT_EQ(list.Count(), 0);
}

TEST(MechaListTest, TheDumpPrintsKeysAndTargetsInSortedOrder) {
  Target a("a");
  MechaList list;
  list.Add({reinterpret_cast<AnimationPlayer*>(0x20), 50}, &a);
  list.Add({reinterpret_cast<AnimationPlayer*>(0x10), 10}, &a);
  const Jy::String text = list.DumpText();
  char expected[128];
  // The dump prints one line per entry, player:key followed by the target's address, sorted by
  // player, so the entry added second is printed first.
  std::snprintf(expected, sizeof expected, "0x10:10 0x%llx\n0x20:50 0x%llx\n",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&a)),
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&a)));
  EXPECT_EQ(std::string(text.data, static_cast<std::size_t>(text.length)), expected);
}

}  // namespace
